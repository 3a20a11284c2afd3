#pragma once
// Runs a program to its end (or a deadline) and keeps what it printed.

#include <chrono>
#include <string>
#include <vector>

namespace apptest {

struct ProcessResult {
  int exitCode = -1;  // -1: did not exit by itself (killed at the deadline)
  bool timedOut = false;
  std::string out;  // standard output
  std::string err;  // standard error
};

struct ProcessOptions {
  std::chrono::seconds deadline{120};         // killed (with its group) after this long
  std::vector<std::string> extraEnvironment;  // NAME=value pairs added to ours
  std::vector<std::string> dropEnvironment;   // names of ours left out
  // Sent SIGINT once this much was printed on standard output (or error); empty: never.
  std::string interruptWhenPrinted;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options);

// The game's executable in the build tree.
std::string ZumiExecutable();

}  // namespace apptest
