// The server object: opens the rules and their store, binds the listener and runs the I/O
// threads. The bytes are moved by HttpSession and WebSocketSession, the hub's protocol lives in
// HubSession and the plain HTTP answers in WebRoutes.
#include <utility>

#include "server/RatingServer.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>

#include "server/DatabaseLock.h"
#include "server/HttpSession.h"
#include "server/MeteredStore.h"
#include "server/Metrics.h"
#include "server/RatingService.h"
#include "server/Readiness.h"
#include "server/ServerLog.h"
#include "server/TransportContext.h"
#include "server/WebSocketSession.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Accepts that fail again within this time of the last failure are one spell.
constexpr auto kAcceptSpellGap = std::chrono::seconds(3);

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int IoThreadsFor(int setting) {
  if (setting > 0) return setting;
  // One per core this process may run on (a server pinned to two cores gets two).
  cpu_set_t cores;
  CPU_ZERO(&cores);
  int count = 0;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) count = CPU_COUNT(&cores);
  if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
  // Each thread holds three descriptors (its epoll, eventfd and timerfd): under a very low
  // descriptor limit fewer threads leave the connections theirs.
  if (rlimit limit{}; getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    count = std::min<int64_t>(count, std::max<int64_t>(1, static_cast<int64_t>(limit.rlim_cur) / 16));
  return std::clamp(count, 1, 64);
}

// --- the server ------------------------------------------------------------------------------

struct RatingServer::Impl {
  Settings settings;
  std::shared_ptr<const Clock> clock;
  std::unique_ptr<Metrics> metrics;  // outlives the rules, whose store reports to it
  Readiness readiness;
  // Players the other servers on the database write; none on a SQLite file.
  std::unique_ptr<ChangeFeed> feed;
  std::unique_ptr<RatingService> rating;
  std::unique_ptr<TransportContext> shared;

  // One io_context to each I/O thread, so a connection's handlers never run at once and need
  // no strand. The first one also runs the acceptor and the rules' timer (touched from their
  // handlers and, through a post, from Stop()).
  std::vector<std::unique_ptr<asio::io_context>> ios;
  // Keeps each thread running while it has no connection.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> idleWork;
  std::size_t nextIo = 0;
  using Control = asio::io_context::executor_type;
  std::optional<Control> control;
  std::optional<asio::basic_socket_acceptor<tcp, Control>> acceptor;
  std::optional<asio::basic_waitable_timer<SteadyClock, asio::wait_traits<SteadyClock>, Control>> ruleTimer;
  std::optional<asio::basic_waitable_timer<SteadyClock, asio::wait_traits<SteadyClock>, Control>> acceptPause;
  std::vector<std::thread> threads;
  uint16_t port = 0;
  bool running = false;
  std::unique_ptr<DatabaseLock> lock;
  DatabaseOpener openUrl;
  // A spell of failed accepts: its first failure is logged, and the first accept after it. A
  // failure soon after the last one belongs to the same spell.
  int64_t acceptFailures = 0;
  bool inAcceptSpell = false;
  bool acceptSpellEndLogged = false;
  SteadyClock::time_point lastAcceptFailure;

  void Accept() {
    // New connections are dealt out over the threads in turn.
    asio::io_context& io = *ios[nextIo++ % ios.size()];
    acceptor->async_accept(io.get_executor(), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (ec) return AcceptFailed(ec);
      if (inAcceptSpell && !acceptSpellEndLogged) {
        ServerLog::Info("accepting connections again after " + std::to_string(acceptFailures) +
                        " failed accepts");
        acceptSpellEndLogged = true;
      }
      std::make_shared<HttpSession>(std::move(socket), *shared)->Run();
      Accept();
    });
  }

  // Out of descriptors (or memory) the next accept fails at once again: wait before it, longer
  // the longer the spell lasts, and say so once.
  void AcceptFailed(beast::error_code ec) {
    const auto now = SteadyClock::now();
    if (!inAcceptSpell || now - lastAcceptFailure > kAcceptSpellGap) {
      inAcceptSpell = true;
      acceptSpellEndLogged = false;
      acceptFailures = 0;
      const bool outOfDescriptors = ec == asio::error::no_descriptors || ec.value() == ENFILE;
      ServerLog::Warning(
          std::string("accept failed: ") + ec.message() +
          (outOfDescriptors ? "; waiting for connections to close before accepting more" : "; retrying"));
    }
    ++acceptFailures;
    lastAcceptFailure = now;
    const int64_t waitMs = std::min<int64_t>(250, 10 * acceptFailures);
    acceptPause->expires_after(std::chrono::milliseconds(waitMs));
    acceptPause->async_wait([this](beast::error_code waited) {
      if (waited || !acceptor->is_open()) return;
      Accept();
    });
  }

  // Periods end on time even when nobody calls.
  void ArmRuleTimer() {
    int64_t periodMs = settings.periodMs;
    try {
      periodMs = rating->Rules().periodMs;  // the operator may have changed it
    } catch (const std::exception&) {}
    ruleTimer->expires_after(std::chrono::milliseconds(std::clamp<int64_t>(periodMs / 4, 20, 1000)));
    ruleTimer->async_wait([this](beast::error_code ec) {
      if (ec) return;
      metrics->Sample();
      try {
        rating->Tick();
        readiness.DatabaseAnswered();
      } catch (const std::exception& e) {
        readiness.DatabaseFailed();
        ServerLog::Error(std::string("rating tick failed: ") + e.what());
      }
      ArmRuleTimer();
    });
  }
};

RatingServer::RatingServer(Settings settings, std::shared_ptr<const Clock> clock, DatabaseOpener openUrl)
    : impl_(std::make_unique<Impl>()) {
  impl_->settings = std::move(settings);
  impl_->clock = std::move(clock);
  impl_->openUrl = std::move(openUrl);
}

RatingServer::~RatingServer() { Stop(); }

uint16_t RatingServer::Start() {
  auto& i = *impl_;
  if (i.running) return i.port;
  const Settings& s = i.settings;
  CheckTokenSecret(s.tokenSecret);
  const auto database = OpenDatabase(s, i.openUrl);
  // One server to a database file: a second one would keep its own copy of the players.
  i.lock = database->LockForServer();
  i.metrics = std::make_unique<Metrics>(HubMethods::Names());
  i.rating = std::make_unique<RatingService>(
      s, std::make_unique<MeteredStore>(database->OpenStore(), *i.metrics), i.clock);
  if (i.rating->QuestionsVersion() == 0 && !s.questionsSeedPath.empty()) {
    const int version = i.rating->PublishQuestions(ReadFile(s.questionsSeedPath));
    ServerLog::Info("published the seed question list as version " + std::to_string(version));
  }

  i.shared = std::make_unique<TransportContext>();
  i.shared->settings = s;
  i.shared->rating = i.rating.get();
  i.shared->metrics = i.metrics.get();
  i.shared->connections.Configure(s.tokenSecret, std::chrono::milliseconds(s.tokenLifetimeMs), i.clock);
  i.shared->methods = std::make_unique<HubMethods>(*i.rating, i.metrics.get());
  i.feed =
      database->OpenChangeFeed([rating = i.rating.get()](std::vector<PlayerRecord> players, bool complete) {
        rating->ApplyStoredPlayers(std::move(players), complete);
      });
  if (i.feed) i.rating->ShareDatabase();
  i.readiness.FollowFeed(i.feed.get());
  i.readiness.CachesLoaded();
  i.shared->routes = std::make_unique<WebRoutes>(*i.rating, i.shared->connections, s.adminToken,
                                                 i.metrics.get(), &i.readiness);

  const int threads = IoThreadsFor(s.ioThreads);
  for (int t = 0; t < threads; ++t) {
    i.ios.push_back(std::make_unique<asio::io_context>(1));
    i.idleWork.push_back(asio::make_work_guard(*i.ios.back()));
    // Its reactor (an epoll and an eventfd) now, not with its first connection: out of
    // descriptors that would throw on an I/O thread.
    asio::steady_timer warmUp(*i.ios.back());
  }
  tcp::resolver resolver(*i.ios.front());
  const auto endpoints = resolver.resolve(s.listenHost, std::to_string(s.listenPort),
                                          tcp::resolver::passive | tcp::resolver::numeric_service);
  const tcp::endpoint endpoint = endpoints.begin()->endpoint();
  i.control.emplace(i.ios.front()->get_executor());
  i.acceptor.emplace(*i.control);
  i.acceptor->open(endpoint.protocol());
  i.acceptor->set_option(asio::socket_base::reuse_address(true));
  i.acceptor->bind(endpoint);
  i.acceptor->listen(asio::socket_base::max_listen_connections);
  i.port = i.acceptor->local_endpoint().port();

  i.ruleTimer.emplace(*i.control);
  i.acceptPause.emplace(*i.control);
  i.ArmRuleTimer();
  i.Accept();
  for (auto& io : i.ios) i.threads.emplace_back([&io = *io] { io.run(); });
  i.running = true;
  return i.port;
}

void RatingServer::Stop() {
  auto& i = *impl_;
  if (!i.running) return;
  i.running = false;
  i.shared->stopping = true;
  asio::post(*i.control, [&i] {
    beast::error_code ignored;
    i.acceptor->close(ignored);
    i.ruleTimer->cancel();
    i.acceptPause->cancel();
  });
  std::vector<std::shared_ptr<WebSocketSession>> live;
  {
    const std::lock_guard lock(i.shared->sessionsMutex);
    for (const auto& weak : i.shared->sessions)
      if (auto session = weak.lock()) live.push_back(std::move(session));
  }
  for (const auto& session : live) session->ServerClose();
  // Give the close messages a moment to go out, then stop whatever is left.
  const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
  for (auto& session : live) {
    const std::weak_ptr<WebSocketSession> weak = session;
    session.reset();
    while (!weak.expired() && SteadyClock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  i.idleWork.clear();
  for (auto& io : i.ios) io->stop();
  for (auto& t : i.threads) t.join();
  i.threads.clear();
  // Completions still on their way from the rules' writer are posted before the context goes.
  i.rating->Flush();
  i.acceptor.reset();
  i.ruleTimer.reset();
  i.acceptPause.reset();
  i.control.reset();
  // Handlers never run hold the last sessions; they go with the context, while `shared` lives.
  i.ios.clear();
  {
    const std::lock_guard lock(i.shared->sessionsMutex);
    i.shared->sessions.clear();
  }
  i.readiness.FollowFeed(nullptr);
  i.feed.reset();
  // Nothing writes any more; another server may take the file.
  i.lock.reset();
}

uint16_t RatingServer::Port() const { return impl_->port; }

std::string RatingServer::Url() const {
  const std::string& host = impl_->settings.listenHost;
  const bool v6 = host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port);
}

RatingService& RatingServer::Rating() { return *impl_->rating; }

}  // namespace server
