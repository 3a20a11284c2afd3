// hubidle: holds many idle hub connections open against a server on this machine, spread over
// several loopback source addresses (127.0.0.2, 127.0.0.3, ...: one address has only about 28,000
// ports toward one server), then times new players while they are held: each probe negotiates,
// opens its WebSocket, shakes hands and calls "CheckUser" once. The idle connections skip
// negotiate (a client may: it connects straight to the hub) and send a ping every 15 s as the
// game's client does, so the server keeps them. Prints one line per phase and, when asked, waits
// for a line on standard input before it closes everything (so a script can measure the server
// meanwhile).
//   hubidle --connections N [--sources K] [--threads T] [--in-flight C] [--probes M]
//           [--wait-stdin] http://127.0.0.1:PORT/hello
#include <utility>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "tools/hubload/HubSocket.h"
#include "tools/hubload/LoopbackTarget.h"
#include "wire/BeastTransport.h"
#include "wire/HubProtocol.h"
#include "wire/PlayerRecord.h"
#include "wire/Url.h"

namespace {

namespace asio = boost::asio;
namespace transport = wire::transport;
using tcp = asio::ip::tcp;
using asio::use_awaitable;
using Clock = std::chrono::steady_clock;

struct Options {
  hubload::Target target;
  int connections = 1000;
  int sources = 4;
  int threads = 4;
  int inFlight = 256;
  int probes = 200;
  bool waitStdin = false;
};

struct Counters {
  std::atomic<int> open{0};
  std::atomic<int> failed{0};
  std::atomic<int> started{0};
  std::atomic<int> lost{0};
};

// wire's channel, the same the game's client reads and writes through.
using WebSocket = transport::WebSocketChannel;

// An idle connection's upgrade may wait as long as the whole set-up does.
constexpr auto kUpgradeTimeout = std::chrono::seconds(600);
constexpr std::size_t kMaxMessage = 16 << 20;
// Named outside the coroutines: GCC 12 trips over braced lists inside a co_await.
const std::vector<std::pair<std::string, std::string>> kNoHeaders;

// The hub's address as written on the command line (the Host field), on the target's port.
wire::Url HubUrl(const hubload::Target& target) {
  wire::Url url;
  url.host = target.host;
  if (url.host.size() > 2 && url.host.front() == '[') url.host = url.host.substr(1, url.host.size() - 2);
  url.port = std::to_string(target.port);
  url.path = target.path;
  return url;
}

std::string PingFrame() {
  nlohmann::json ping = nlohmann::json::object();
  ping["type"] = static_cast<int>(wire::MessageType::Ping);
  return wire::Frame(ping);
}

// A ping every 15 s, as the game's client sends, until a write fails.
asio::awaitable<void> Ping(std::shared_ptr<WebSocket> ws) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  const std::string ping = PingFrame();
  try {
    for (;;) {
      timer.expires_after(std::chrono::seconds(15));
      co_await timer.async_wait(use_awaitable);
      co_await ws->Write(ping);
    }
  } catch (const std::exception&) {}
}

// One idle connection: the WebSocket and the handshake, then whatever the server sends read and
// dropped, until the context stops.
asio::awaitable<void> HoldIdle(Options options, int index, Counters& counters) {
  std::shared_ptr<WebSocket> ws;
  try {
    tcp::socket socket(co_await asio::this_coro::executor);
    socket.open(tcp::v4());
    const auto source = asio::ip::make_address_v4("127.0.0." + std::to_string(2 + index % options.sources));
    socket.bind(tcp::endpoint(source, 0));
    co_await socket.async_connect(
        tcp::endpoint(asio::ip::make_address(options.target.address), options.target.port), use_awaitable);
    transport::Canceller canceller;
    ws = co_await transport::UpgradeWebSocket(std::move(socket), HubUrl(options.target), kNoHeaders,
                                              kUpgradeTimeout, kMaxMessage, canceller);
    co_await ws->Write(wire::HandshakeRequest());
    const std::string answer = co_await ws->Read();
    if (answer.rfind("{}", 0) != 0) throw std::runtime_error("handshake refused");
    ++counters.open;
  } catch (const std::exception&) {
    ++counters.failed;
    co_return;
  }
  asio::co_spawn(co_await asio::this_coro::executor, Ping(ws), asio::detached);
  try {
    for (;;) {
      co_await ws->Read();
    }
  } catch (const std::exception&) {
    --counters.open;
    ++counters.lost;
  }
}

// The record as the game writes it (wire's one writer of it).
std::string CheckUserCall(int index) {
  wire::PlayerRecord user;
  user.guid = "idle-probe-" + std::to_string(index);
  nlohmann::json call = nlohmann::json::object();
  call["type"] = 1;
  call["invocationId"] = "0";
  call["target"] = "CheckUser";
  call["arguments"] = nlohmann::json::array();
  call["arguments"].push_back(wire::PlayerRecordJson(user));
  return wire::Frame(call);
}

// One new player: the whole way in and one call, timed.
asio::awaitable<void> Probe(Options options, int index, std::vector<double>& millis) {
  const auto start = Clock::now();
  hubload::HubSocket socket;
  co_await socket.Open(options.target, std::chrono::seconds(10));
  // Built apart from the awaits: GCC 12 trips over braced lists inside a co_await.
  const std::string call = CheckUserCall(index);
  co_await socket.Send(call);
  for (;;) {
    const nlohmann::json message = co_await socket.Next();
    if (message.value("type", 0) == 3) break;
  }
  millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  co_await socket.Close();
}

Options Parse(int argc, char** argv) {
  Options o;
  std::string url;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> int {
      if (i + 1 >= argc) throw hubload::OptionError(a + " needs a value");
      return std::stoi(argv[++i]);
    };
    if (a == "--connections")
      o.connections = std::clamp(next(), 1, 500000);
    else if (a == "--sources")
      o.sources = std::clamp(next(), 1, 250);
    else if (a == "--threads")
      o.threads = std::clamp(next(), 1, 64);
    else if (a == "--in-flight")
      o.inFlight = std::clamp(next(), 1, 10000);
    else if (a == "--probes")
      o.probes = std::clamp(next(), 0, 100000);
    else if (a == "--wait-stdin")
      o.waitStdin = true;
    else
      url = a;
  }
  o.target = hubload::ParseLoopbackTarget(url);
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = Parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "hubidle: " << e.what() << "\n";
    return 2;
  }
  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  for (int t = 0; t < options.threads; ++t) {
    ios.push_back(std::make_unique<asio::io_context>(1));
    work.push_back(asio::make_work_guard(*ios.back()));
  }
  std::vector<std::thread> threads;
  for (auto& io : ios) threads.emplace_back([&io = *io] { io.run(); });

  Counters counters;
  const auto start = Clock::now();
  // Connections are started in waves, so only so many handshakes are under way at once.
  int next = 0;
  while (next < options.connections) {
    while (next < options.connections && next - counters.open - counters.failed < options.inFlight) {
      asio::co_spawn(*ios[next % ios.size()], HoldIdle(options, next, counters), asio::detached);
      ++next;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  while (counters.open + counters.failed < options.connections &&
         Clock::now() - start < std::chrono::seconds(600))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double setup = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("idle       %d of %d connections open (%d failed) in %.1f s over %d source addresses\n",
              counters.open.load(), options.connections, counters.failed.load(), setup, options.sources);
  std::fflush(stdout);

  std::vector<double> millis;
  int probeFailures = 0;
  for (int p = 0; p < options.probes; ++p) {
    asio::io_context io(1);
    asio::co_spawn(io, Probe(options, p, millis), [&](const std::exception_ptr& e) {
      if (e) ++probeFailures;
    });
    io.run();
  }
  if (options.probes > 0) {
    std::sort(millis.begin(), millis.end());
    auto at = [&](double q) {
      return millis.empty()
                 ? 0.0
                 : millis[std::min(millis.size() - 1, static_cast<std::size_t>(q * millis.size()))];
    };
    std::printf(
        "probes     %zu new players connected and called (%d failed): p50 %.2f ms, p99 %.2f ms, max %.2f "
        "ms\n",
        millis.size(), probeFailures, at(0.5), at(0.99), millis.empty() ? 0.0 : millis.back());
  }
  std::printf("held       %d connections still open (%d lost meanwhile)\n", counters.open.load(),
              counters.lost.load());
  std::fflush(stdout);
  if (options.waitStdin) {
    std::string line;
    std::getline(std::cin, line);
  }
  for (auto& io : ios) io->stop();
  for (auto& t : threads) t.join();
  return counters.failed == 0 && probeFailures == 0 ? 0 : 1;
}
