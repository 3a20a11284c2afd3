#pragma once
// One connection of a load run (tools/hubload/LoadRun.cpp): its players, its invocations in
// flight and what it counted, as a coroutine per phase on its io_context's one thread.
#include <utility>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include "tools/hubload/HubSocket.h"
#include "tools/hubload/Options.h"
#include "tools/hubload/Workload.h"

namespace hubload {

using LoadClock = std::chrono::steady_clock;

// Keeps the first few distinct problems.
void KeepProblem(std::vector<std::string>& problems, std::string problem);

std::chrono::milliseconds Millis(double seconds);

// What all connections of a run share.
struct LoadShared {
  explicit LoadShared(const Options& o) : options(o) {}
  const Options& options;
  std::atomic<int64_t> received{0};  // answers on all connections: the watchdog's sign of life
  std::atomic<int> settled{0};       // connections whose setup ended, well or not
  std::atomic<int64_t> budget{0};    // invocations still to send
  LoadClock::time_point runEnd{};    // no invocation is sent after this
};

// What one connection learns; only its own thread touches it while a phase runs.
struct ConnectionTally {
  std::array<int64_t, kMixMethods> sent{}, ok{}, errors{}, malformed{};
  std::array<std::vector<int64_t>, kMixMethods> latencies;
  int64_t strays = 0;
  int64_t unanswered = 0;
  int64_t playersReady = 0;
  bool ready = false;
  bool lost = false;
  bool finished = false;
  LoadClock::time_point lastCompleted{};
  std::vector<std::string> problems;
};

class LoadConnection {
 public:
  // Connection `index` of the run plays every options.connections-th player from `index` on.
  LoadConnection(boost::asio::io_context& io, LoadShared& shared, int index);

  boost::asio::io_context& Io() { return io_; }
  ConnectionTally& Results() { return tally_; }
  std::size_t InFlightCount() const { return inFlight_.size(); }

  // Opens the connection and registers its players (Registration, then GetScore), then waits
  // for the other connections, pinging the hub meanwhile.
  boost::asio::awaitable<void> Setup();
  // Invokes the mix until the run's budget or time is spent.
  boost::asio::awaitable<void> Play();
  boost::asio::awaitable<void> Close();

 private:
  struct Request;
  struct InFlight {
    std::string id;
    Method method;
    std::size_t player;
    LoadClock::time_point sentAt;
  };
  struct Player {
    std::string guid;
    int64_t score;
  };

  // Keeps up to `pipeline` invocations in flight while `next` gives more, hands each completion
  // to `done`, and returns once nothing is in flight and nothing is left to send.
  template <class Next, class Done>
  boost::asio::awaitable<void> Pump(Next& next, Done& done);

  boost::asio::io_context& io_;
  LoadShared& shared_;
  HubSocket socket_;
  std::vector<Player> players_;
  std::vector<InFlight> inFlight_;
  int64_t nextId_ = 0;
  std::mt19937_64 random_;
  ConnectionTally tally_;
};

}  // namespace hubload
