/*
 * Sends the three severity calls through one Write, which builds the line, echoes it if asked and
 * appends it to a bounded queue in a function-local static. Readers and writers take the same
 * mutex, so Lines returns a consistent copy that later writes do not touch.
 */
#include "engine/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::deque<std::string> lines;
  bool echo = false;
};

// Built on first use, so a log call made during static initialisation elsewhere still finds a
// constructed state.
LogState& State() {
  static LogState state;
  return state;
}

void Write(std::string_view level, std::string_view message) {
  LogState& state = State();
  std::string line;
  if (!level.empty()) {
    line.append(level).append(": ");
  }
  line.append(message);
  std::lock_guard lock(state.mutex);
  if (state.echo) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  state.lines.push_back(std::move(line));
  // Each call adds one line, so dropping one keeps the cap: the 4097th line pushes out the oldest.
  if (state.lines.size() > Log::kMaxLines) {
    state.lines.pop_front();
  }
}

}  // namespace

void Log::Info(std::string_view message) { Write("", message); }
void Log::Warning(std::string_view message) { Write("warning", message); }
void Log::Error(std::string_view message) { Write("error", message); }

std::vector<std::string> Log::Lines() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  return {state.lines.begin(), state.lines.end()};
}

bool Log::Contains(std::string_view fragment) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  for (const std::string& line : state.lines) {
    if (line.find(fragment) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void Log::Clear() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.lines.clear();
}

void Log::SetEcho(bool echo) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.echo = echo;
}

}  // namespace engine
