#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tools/hubload/LatencyStats.h"
#include "tools/hubload/Options.h"
#include "tools/hubload/Workload.h"

namespace hubload {

struct MethodReport {
  int64_t sent = 0;
  int64_t ok = 0;
  int64_t errors = 0;      // completions carrying the hub's error
  int64_t malformed = 0;   // completions of the wrong shape or type
  LatencySummary latency;  // of every completion, whatever its outcome
};

struct Report {
  Options options;

  // Connections opened, players registered (and their scores read).
  bool setupOk = false;
  int connectionsReady = 0;
  int64_t playersReady = 0;
  double setupSeconds = 0;

  // The measured mix.
  double runSeconds = 0;  // first invocation sent to last completion received
  int64_t sent = 0;
  int64_t completed = 0;
  int64_t ok = 0;
  int64_t errors = 0;
  int64_t malformed = 0;
  int64_t unanswered = 0;  // sent, but no completion before the connection ended or the run gave up
  int64_t strays = 0;      // completions of no invocation in flight
  int connectionsLost = 0;
  std::array<MethodReport, kMixMethods> methods{};
  LatencySummary latency;

  // The first few problems, in words.
  std::vector<std::string> problems;

  double RequestsPerSecond() const {
    return runSeconds > 0 ? static_cast<double>(completed) / runSeconds : 0;
  }
  // Every invocation sent got a well-formed completion without error, and nothing went astray.
  bool AllWellFormed() const;
};

// Runs the load: opens the connections, registers the players (Registration, then GetScore so
// each player's SetScore totals continue from the stored score), invokes the mix until
// maxRequests invocations were sent or durationSeconds passed, then closes the connections.
// Progress lines go to `progress` when given.
Report RunLoad(const Options& options, std::ostream* progress = nullptr);

void PrintReport(std::ostream& out, const Report& report);
nlohmann::json ReportJson(const Report& report);

}  // namespace hubload
