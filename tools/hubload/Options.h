#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/hubload/LoopbackTarget.h"
#include "tools/hubload/Workload.h"

namespace hubload {

// One load run. Every count and time has a ceiling, so a run always ends by itself.
struct Options {
  Target target;
  int connections = 10;
  int64_t players = 0;  // 0: one per connection
  int64_t maxRequests = 10000;
  double durationSeconds = 10;
  int pipeline = 1;  // invocations in flight on each connection
  int threads = 2;
  double timeoutSeconds = 10;  // a phase that hears nothing for this long is given up
  Mix mix;
  uint32_t playerTag = 0;  // names the players (see PlayerGuid)
  uint64_t seed = 1;       // the request mix
  std::string payloadKey;  // for SetScore's check value
  bool json = false;

  int64_t PlayerCount() const { return players > 0 ? players : connections; }
};

// Ceilings of the options.
inline constexpr int kMaxConnections = 2000;
inline constexpr int64_t kMaxPlayers = 1000000;
inline constexpr int64_t kMaxRequests = 10000000;
inline constexpr double kMaxDurationSeconds = 3600;
inline constexpr int kMaxPipeline = 64;
inline constexpr int kMaxThreads = 64;

// The outcome of reading the command line: options to run, or help to print.
struct CommandLine {
  std::optional<Options> options;
  bool help = false;
};

// Reads the arguments (without the program's name). The payload key comes from `environmentKey`
// (ZUMI_PAYLOAD_KEY) or else from the server's settings file given with --settings. Throws
// OptionError.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::optional<std::string> environmentKey);

const char* UsageText();

}  // namespace hubload
