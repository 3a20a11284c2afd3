// The load itself: one coroutine per connection on a few single-threaded io_contexts, run in
// three phases (set up, play the mix, close) with a watchdog in the calling thread that gives
// a phase up when nothing arrives any more.
#include <utility>

#include "tools/hubload/LoadRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "wire/HubProtocol.h"
#include "tools/hubload/HubSocket.h"

namespace hubload {
namespace {

namespace asio = boost::asio;
using asio::use_awaitable;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kProblemsKept = 10;
// While the other connections are still setting up, an idle one pings the hub this often so
// the hub does not take it for a silent client.
constexpr auto kIdlePing = std::chrono::seconds(5);

std::chrono::milliseconds Millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// Built outside the coroutines: GCC 12 cannot take a braced JSON inside a co_await.
std::string PingFrame() { return wire::Frame({{"type", static_cast<int>(wire::MessageType::Ping)}}); }

// Keeps the first few distinct problems.
void Keep(std::vector<std::string>& problems, std::string problem) {
  if (problems.size() >= kProblemsKept ||
      std::find(problems.begin(), problems.end(), problem) != problems.end())
    return;
  problems.push_back(std::move(problem));
}

// What all connections share.
struct Shared {
  explicit Shared(const Options& o) : options(o) {}
  const Options& options;
  std::atomic<int64_t> received{0};  // answers on all connections: the watchdog's sign of life
  std::atomic<int> settled{0};       // connections whose setup ended, well or not
  std::atomic<int64_t> budget{0};    // invocations still to send
  Clock::time_point runEnd{};        // no invocation is sent after this
};

// What one connection learns; only its own thread touches it while a phase runs.
struct Tally {
  std::array<int64_t, kMixMethods> sent{}, ok{}, errors{}, malformed{};
  std::array<std::vector<int64_t>, kMixMethods> latencies;
  int64_t strays = 0;
  int64_t unanswered = 0;
  int64_t playersReady = 0;
  bool ready = false;
  bool lost = false;
  bool finished = false;
  Clock::time_point lastCompleted{};
  std::vector<std::string> problems;
};

struct Request {
  Method method;
  std::size_t player;
  json arguments;
};

struct InFlight {
  std::string id;
  Method method;
  std::size_t player;
  Clock::time_point sentAt;
};

class Connection {
 public:
  Connection(asio::io_context& io, Shared& shared, int index)
      : io_(io),
        shared_(shared),
        socket_(&shared.received),
        random_(shared.options.seed * 1000003ULL + static_cast<uint64_t>(index)) {
    const Options& o = shared.options;
    for (int64_t p = index; p < o.PlayerCount(); p += o.connections)
      players_.push_back({PlayerGuid(o.playerTag, p), 0});
  }

  asio::io_context& Io() { return io_; }
  Tally& Results() { return tally_; }
  std::size_t InFlightCount() const { return inFlight_.size(); }

  asio::awaitable<void> Setup() {
    const Options& o = shared_.options;
    try {
      co_await socket_.Open(o.target, Millis(o.timeoutSeconds));
      // Each player: Registration, then GetScore, so SetScore goes on from the stored total.
      std::size_t step = 0;
      auto next = [&]() -> std::optional<Request> {
        if (step >= 2 * players_.size()) return std::nullopt;
        const std::size_t player = step / 2;
        const Method method = step % 2 == 0 ? Method::Registration : Method::GetScore;
        ++step;
        return Request{method, player, Arguments(method, players_[player].guid, 0, o.payloadKey)};
      };
      auto done = [&](const InFlight& call, const json& completion, const Judgement& judgement) {
        if (judgement.outcome != Outcome::Ok)
          throw WireError("setting up player " + players_[call.player].guid + ": " + judgement.problem);
        if (call.method == Method::GetScore) {
          players_[call.player].score = completion["result"].get<int64_t>();
          ++tally_.playersReady;
        }
      };
      co_await Pump(next, done);
      tally_.ready = true;
    } catch (const std::exception& e) {
      Keep(tally_.problems, std::string("setup: ") + e.what());
    }
    ++shared_.settled;
    if (!tally_.ready) co_return;
    // Wait for the others, so the mix starts on every connection at once.
    asio::steady_timer timer(io_);
    while (shared_.settled.load() < o.connections) {
      timer.expires_after(std::chrono::milliseconds(20));
      co_await timer.async_wait(use_awaitable);
      if (Clock::now() - socket_.LastSent() > kIdlePing) co_await socket_.Send(PingFrame());
    }
  }

  asio::awaitable<void> Play() {
    const Options& o = shared_.options;
    auto next = [&]() -> std::optional<Request> {
      if (Clock::now() >= shared_.runEnd) return std::nullopt;
      if (shared_.budget.fetch_sub(1, std::memory_order_relaxed) <= 0) return std::nullopt;
      const Method method = o.mix.Pick(random_);
      const std::size_t player = static_cast<std::size_t>(random_() % players_.size());
      if (method == Method::SetScore) players_[player].score += 1 + static_cast<int64_t>(random_() % 100);
      const auto m = static_cast<std::size_t>(method);
      ++tally_.sent[m];
      return Request{method, player,
                     Arguments(method, players_[player].guid, players_[player].score, o.payloadKey)};
    };
    auto done = [&](const InFlight& call, const json&, const Judgement& judgement) {
      const auto m = static_cast<std::size_t>(call.method);
      const auto now = Clock::now();
      tally_.latencies[m].push_back(
          std::chrono::duration_cast<std::chrono::nanoseconds>(now - call.sentAt).count());
      tally_.lastCompleted = now;
      switch (judgement.outcome) {
        case Outcome::Ok:
          ++tally_.ok[m];
          break;
        case Outcome::Error:
          ++tally_.errors[m];
          Keep(tally_.problems, judgement.problem);
          break;
        case Outcome::Malformed:
          ++tally_.malformed[m];
          Keep(tally_.problems, judgement.problem);
          break;
      }
    };
    try {
      co_await Pump(next, done);
    } catch (const std::exception& e) {
      tally_.lost = true;
      tally_.unanswered += static_cast<int64_t>(inFlight_.size());
      inFlight_.clear();
      Keep(tally_.problems, std::string("connection lost: ") + e.what());
    }
    tally_.finished = true;
  }

  asio::awaitable<void> Close() {
    try {
      co_await socket_.Close();
    } catch (const std::exception&) {
      // The hub may close first; either way the connection is over.
    }
  }

 private:
  // Keeps up to `pipeline` invocations in flight while `next` gives more, hands each completion
  // to `done`, and returns once nothing is in flight and nothing is left to send.
  template <class Next, class Done>
  asio::awaitable<void> Pump(Next& next, Done& done) {
    const auto pipeline = static_cast<std::size_t>(shared_.options.pipeline);
    bool more = true;
    for (;;) {
      while (more && inFlight_.size() < pipeline) {
        std::optional<Request> request = next();
        if (!request) {
          more = false;
          break;
        }
        std::string id = std::to_string(nextId_++);
        json invocation = {{"type", static_cast<int>(wire::MessageType::Invocation)},
                           {"invocationId", id},
                           {"target", MethodName(request->method)},
                           {"arguments", std::move(request->arguments)}};
        inFlight_.push_back({std::move(id), request->method, request->player, Clock::now()});
        co_await socket_.Send(wire::Frame(invocation));
      }
      if (inFlight_.empty()) co_return;
      const json message = co_await socket_.Next();
      if (message["type"] != static_cast<int>(wire::MessageType::Completion)) continue;  // pings and the like
      const auto id = message.find("invocationId");
      const auto call = id == message.end() || !id->is_string()
                            ? inFlight_.end()
                            : std::find_if(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) {
                                return f.id == id->get_ref<const std::string&>();
                              });
      if (call == inFlight_.end()) {
        ++tally_.strays;
        Keep(tally_.problems, "a completion of no invocation in flight: " + message.dump());
        continue;
      }
      const InFlight finished = *call;
      inFlight_.erase(call);
      done(finished, message, Judge(finished.method, message, shared_.options.PlayerCount()));
    }
  }

  struct Player {
    std::string guid;
    int64_t score;
  };

  asio::io_context& io_;
  Shared& shared_;
  HubSocket socket_;
  std::vector<Player> players_;
  std::vector<InFlight> inFlight_;
  int64_t nextId_ = 0;
  std::mt19937_64 random_;
  Tally tally_;
};

// The coroutines hold their connection, so a phase given up can be torn down in any order.
asio::awaitable<void> SetupOn(std::shared_ptr<Connection> c) { co_await c->Setup(); }
asio::awaitable<void> PlayOn(std::shared_ptr<Connection> c) { co_await c->Play(); }
asio::awaitable<void> CloseOn(std::shared_ptr<Connection> c) { co_await c->Close(); }

// Runs every context on a thread of its own until its work is done. Gives up (and says so)
// when no message arrives for `stall`, or at `hardEnd`.
bool RunPhase(std::vector<std::unique_ptr<asio::io_context>>& contexts, const std::atomic<int64_t>& received,
              Clock::duration stall, std::optional<Clock::time_point> hardEnd) {
  std::atomic<std::size_t> running{contexts.size()};
  std::vector<std::thread> threads;
  for (auto& context : contexts) {
    context->restart();
    threads.emplace_back([&io = *context, &running] {
      io.run();
      --running;
    });
  }
  bool finished = true;
  int64_t seen = received.load();
  auto lastSign = Clock::now();
  while (running.load() > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto now = Clock::now();
    if (const int64_t r = received.load(); r != seen) {
      seen = r;
      lastSign = now;
    }
    if (now - lastSign > stall || (hardEnd && now > *hardEnd)) {
      finished = false;
      for (auto& context : contexts) context->stop();
      break;
    }
  }
  for (auto& thread : threads) thread.join();
  return finished;
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

bool Report::AllWellFormed() const {
  return setupOk && sent > 0 && completed == sent && ok == sent && unanswered == 0 && strays == 0 &&
         connectionsLost == 0;
}

Report RunLoad(const Options& options, std::ostream* progress) {
  Report report;
  report.options = options;
  Shared shared(options);

  const int threadCount = std::min(options.threads, options.connections);
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  for (int t = 0; t < threadCount; ++t) contexts.push_back(std::make_unique<asio::io_context>(1));
  std::vector<std::shared_ptr<Connection>> connections;
  // Connections go before their contexts; the coroutines of a phase given up still hold theirs.
  struct TearDown {
    std::vector<std::shared_ptr<Connection>>& connections;
    std::vector<std::unique_ptr<asio::io_context>>& contexts;
    ~TearDown() {
      connections.clear();
      contexts.clear();
    }
  } tearDown{connections, contexts};

  const auto stall = Millis(options.timeoutSeconds);
  auto ignore = [](const std::exception_ptr&) {};

  // Set up.
  const auto setupStart = Clock::now();
  for (int i = 0; i < options.connections; ++i) {
    auto& io = *contexts[static_cast<std::size_t>(i % threadCount)];
    connections.push_back(std::make_shared<Connection>(io, shared, i));
    asio::co_spawn(io, SetupOn(connections.back()), ignore);
  }
  const bool setupFinished = RunPhase(contexts, shared.received, stall, std::nullopt);
  report.setupSeconds = SecondsBetween(setupStart, Clock::now());
  for (auto& c : connections) {
    report.connectionsReady += c->Results().ready ? 1 : 0;
    report.playersReady += c->Results().playersReady;
    for (auto& problem : c->Results().problems) Keep(report.problems, problem);
    c->Results().problems.clear();
  }
  if (!setupFinished)
    Keep(report.problems, "setup: nothing arrived for " + SecondsText(options.timeoutSeconds));
  report.setupOk = setupFinished && report.connectionsReady == options.connections;
  if (progress) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "hubload: %d of %d connections and %lld of %lld players ready in %.2f s\n",
                  report.connectionsReady, options.connections, static_cast<long long>(report.playersReady),
                  static_cast<long long>(options.PlayerCount()), report.setupSeconds);
    *progress << line << std::flush;
  }

  // Play the mix.
  bool playFinished = false;
  if (report.setupOk) {
    shared.budget = options.maxRequests;
    const auto runStart = Clock::now();
    shared.runEnd = runStart + Millis(options.durationSeconds);
    for (auto& c : connections) asio::co_spawn(c->Io(), PlayOn(c), ignore);
    playFinished = RunPhase(contexts, shared.received, stall, shared.runEnd + stall);
    if (!playFinished)
      Keep(report.problems, "the run was given up: nothing arrived for " +
                                SecondsText(options.timeoutSeconds) +
                                ", or the duration ran out with invocations still in flight");

    std::array<std::vector<int64_t>, kMixMethods> latencies;
    Clock::time_point lastCompleted = runStart;
    for (auto& c : connections) {
      Tally& t = c->Results();
      for (std::size_t m = 0; m < kMixMethods; ++m) {
        report.methods[m].sent += t.sent[m];
        report.methods[m].ok += t.ok[m];
        report.methods[m].errors += t.errors[m];
        report.methods[m].malformed += t.malformed[m];
        latencies[m].insert(latencies[m].end(), t.latencies[m].begin(), t.latencies[m].end());
      }
      report.strays += t.strays;
      report.unanswered += t.unanswered + (t.finished ? 0 : static_cast<int64_t>(c->InFlightCount()));
      report.connectionsLost += t.lost ? 1 : 0;
      lastCompleted = std::max(lastCompleted, t.lastCompleted);
      for (auto& problem : t.problems) Keep(report.problems, problem);
    }
    std::vector<int64_t> all;
    for (std::size_t m = 0; m < kMixMethods; ++m) {
      MethodReport& r = report.methods[m];
      report.sent += r.sent;
      report.ok += r.ok;
      report.errors += r.errors;
      report.malformed += r.malformed;
      report.completed += static_cast<int64_t>(latencies[m].size());
      all.insert(all.end(), latencies[m].begin(), latencies[m].end());
      r.latency = Summarise(std::move(latencies[m]));
    }
    report.latency = Summarise(std::move(all));
    report.runSeconds = SecondsBetween(runStart, lastCompleted);
  }

  // Close what is still open. A phase given up leaves its coroutines waiting: tear down instead.
  if (setupFinished && (playFinished || !report.setupOk)) {
    for (auto& c : connections)
      if (c->Results().ready && !c->Results().lost) asio::co_spawn(c->Io(), CloseOn(c), ignore);
    RunPhase(contexts, shared.received, std::min<Clock::duration>(stall, std::chrono::seconds(5)),
             Clock::now() + std::min<Clock::duration>(stall, std::chrono::seconds(5)));
  }
  return report;
}

}  // namespace hubload
