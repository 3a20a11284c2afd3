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
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "tools/hubload/LoadConnection.h"

namespace hubload {
namespace {

namespace asio = boost::asio;
using Clock = LoadClock;

// The coroutines hold their connection, so a phase given up can be torn down in any order.
asio::awaitable<void> SetupOn(std::shared_ptr<LoadConnection> c) { co_await c->Setup(); }
asio::awaitable<void> PlayOn(std::shared_ptr<LoadConnection> c) { co_await c->Play(); }
asio::awaitable<void> CloseOn(std::shared_ptr<LoadConnection> c) { co_await c->Close(); }

// Runs every context on a thread of its own until its work is done. Gives up (and says so)
// when no message arrives for `stall`, or at `hardEnd`.
bool RunPhase(std::vector<std::unique_ptr<asio::io_context>>& contexts, const std::atomic<int64_t>& received,
              Clock::duration stall, std::optional<Clock::time_point> hardEnd) {
  // Counts the threads whose run() has not returned. The threads hold a reference to it, so they
  // must be joined before this function returns.
  std::atomic<std::size_t> running{contexts.size()};
  std::vector<std::thread> threads;
  for (auto& context : contexts) {
    // A context that ran out of work in an earlier phase stays stopped, and run() would return at
    // once without this.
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
    // Any change of the counter renews the wait, so a slow phase goes on as long as answers
    // trickle in on some connection.
    if (const int64_t r = received.load(); r != seen) {
      seen = r;
      lastSign = now;
    }
    if (now - lastSign > stall || (hardEnd && now > *hardEnd)) {
      finished = false;
      // stop() makes run() return with the coroutines still suspended. They are not finished, only
      // left in their contexts until those are destroyed.
      for (auto& context : contexts) context->stop();
      break;
    }
  }
  // Joining also makes what the threads wrote visible here, so the caller can read the tallies
  // without locks.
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

// A run that sent nothing does not pass. Errors and malformed answers need no test of their own,
// since either leaves ok below sent.
bool Report::AllWellFormed() const {
  return setupOk && sent > 0 && completed == sent && ok == sent && unanswered == 0 && strays == 0 &&
         connectionsLost == 0;
}

Report RunLoad(const Options& options, std::ostream* progress) {
  Report report;
  report.options = options;
  LoadShared shared(options);

  // More threads than connections would only add contexts with nothing to run.
  const int threadCount = std::min(options.threads, options.connections);
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  // One thread runs each context, so coroutines sharing it never run at the same moment.
  for (int t = 0; t < threadCount; ++t) contexts.push_back(std::make_unique<asio::io_context>(1));
  std::vector<std::shared_ptr<LoadConnection>> connections;
  // Connections go before their contexts; the coroutines of a phase given up still hold theirs.
  struct TearDown {
    // Holds references to the vectors declared above it, so it is destroyed before them, on an
    // exception as well as on a normal return.
    std::vector<std::shared_ptr<LoadConnection>>& connections;
    std::vector<std::unique_ptr<asio::io_context>>& contexts;
    ~TearDown() {
      connections.clear();
      contexts.clear();
    }
  } tearDown{connections, contexts};

  const auto stall = Millis(options.timeoutSeconds);
  // co_spawn hands an exception that escapes a coroutine to this handler, which drops it, so it
  // does not come out of io.run().
  auto ignore = [](const std::exception_ptr&) {};

  // Set up.
  const auto setupStart = Clock::now();
  for (int i = 0; i < options.connections; ++i) {
    // Dealt out in turn: with 5 connections on 2 threads, the first context gets 0, 2 and 4 and
    // the second gets 1 and 3.
    auto& io = *contexts[static_cast<std::size_t>(i % threadCount)];
    connections.push_back(std::make_shared<LoadConnection>(io, shared, i));
    asio::co_spawn(io, SetupOn(connections.back()), ignore);
  }
  // Setup has no hard end, since its length grows with the number of players; only silence ends it
  // early.
  const bool setupFinished = RunPhase(contexts, shared.received, stall, std::nullopt);
  report.setupSeconds = SecondsBetween(setupStart, Clock::now());
  for (auto& c : connections) {
    report.connectionsReady += c->Results().ready ? 1 : 0;
    report.playersReady += c->Results().playersReady;
    for (auto& problem : c->Results().problems) KeepProblem(report.problems, problem);
    // Emptied once merged, so that the tally has its full room for problems of the mix and the
    // merge after it sees only those.
    c->Results().problems.clear();
  }
  if (!setupFinished)
    KeepProblem(report.problems, "setup: nothing arrived for " + SecondsText(options.timeoutSeconds));
  // A single connection that is not ready is enough to skip the mix.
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
    // Budget and end time are set before RunPhase starts the threads, so every Play sees them from
    // its first call.
    shared.budget = options.maxRequests;
    const auto runStart = Clock::now();
    shared.runEnd = runStart + Millis(options.durationSeconds);
    for (auto& c : connections) asio::co_spawn(c->Io(), PlayOn(c), ignore);
    // The hard end leaves one stall period for the last answers: with a 30 s duration and a 10 s
    // timeout, the run is given up after 40 s even if answers still arrive.
    playFinished = RunPhase(contexts, shared.received, stall, shared.runEnd + stall);
    if (!playFinished)
      KeepProblem(report.problems, "the run was given up: nothing arrived for " +
                                       SecondsText(options.timeoutSeconds) +
                                       ", or the duration ran out with invocations still in flight");

    // Samples are pooled across connections before they are summarised, because percentiles of
    // single connections cannot be combined afterwards.
    std::array<std::vector<int64_t>, kMixMethods> latencies;
    // Starting from runStart gives a run without completions a length of 0, for which
    // RequestsPerSecond returns 0.
    Clock::time_point lastCompleted = runStart;
    for (auto& c : connections) {
      ConnectionTally& t = c->Results();
      for (std::size_t m = 0; m < kMixMethods; ++m) {
        report.methods[m].sent += t.sent[m];
        report.methods[m].ok += t.ok[m];
        report.methods[m].errors += t.errors[m];
        report.methods[m].malformed += t.malformed[m];
        latencies[m].insert(latencies[m].end(), t.latencies[m].begin(), t.latencies[m].end());
      }
      report.strays += t.strays;
      // A finished Play has already put its lost calls into `unanswered`; for one cut off by the
      // watchdog, whatever is still in flight is added.
      report.unanswered += t.unanswered + (t.finished ? 0 : static_cast<int64_t>(c->InFlightCount()));
      report.connectionsLost += t.lost ? 1 : 0;
      lastCompleted = std::max(lastCompleted, t.lastCompleted);
      for (auto& problem : t.problems) KeepProblem(report.problems, problem);
    }
    std::vector<int64_t> all;
    for (std::size_t m = 0; m < kMixMethods; ++m) {
      MethodReport& r = report.methods[m];
      report.sent += r.sent;
      report.ok += r.ok;
      report.errors += r.errors;
      report.malformed += r.malformed;
      report.completed += static_cast<int64_t>(latencies[m].size());
      // Has to come before the next line, which moves the samples away.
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
    // Closing gets at most 5 s: a 30 s timeout is cut to 5, a 2 s one stays 2. The result is
    // ignored because the report is already complete.
    RunPhase(contexts, shared.received, std::min<Clock::duration>(stall, std::chrono::seconds(5)),
             Clock::now() + std::min<Clock::duration>(stall, std::chrono::seconds(5)));
  }
  return report;
}

}  // namespace hubload
