/*
 * Turns a message and its fields into one line, as text or JSON, and writes it to stderr. The
 * level methods share one path: Write stamps the time, has Line build the text and writes it under
 * a mutex. The format and the quiet switch are process-wide atomics, so a change applies to later
 * calls from every thread.
 */
#include "server/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "server/Settings.h"

namespace server {
namespace {

std::atomic<bool> quietLog{false};
std::atomic<ServerLog::Format> logFormat{ServerLog::Format::Text};
std::mutex logMutex;

// One event, one line.
void AppendOneLine(std::string& line, std::string_view text) {
  // A "\r\n" pair becomes two spaces.
  for (const char c : text) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
}

void Write(const char* level, std::string_view message, const LogFields& fields) {
  // Quiet drops errors as well, before any formatting is done.
  if (quietLog.load()) return;
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::string line = ServerLog::Line(level, message, fields, now) + "\n";
  // Covers just the write and flush, so threads cannot mix their lines; as the time is taken
  // earlier, lines may come out slightly out of time order.
  const std::lock_guard lock(logMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string ServerLog::Line(std::string_view level, std::string_view message, const LogFields& fields,
                            int64_t unixMs) {
  if (logFormat.load() == Format::Json) {
    nlohmann::json object = nlohmann::json::object();
    // Kept in an object of their own, so a field named level cannot replace the line's level.
    for (const auto& [key, value] : fields) object[key] = value;
    const nlohmann::json line = {{"time", FormatUtcTime(unixMs)},
                                 {"level", level},
                                 {"message", message},
                                 {"fields", std::move(object)}};
    // Escaped JSON holds no line break of its own; text that is not UTF-8 is replaced.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::string line = FormatUtcTime(unixMs);
  line += ' ';
  line += level;
  line += ' ';
  AppendOneLine(line, message);
  for (const auto& [key, value] : fields) {
    line += ' ';
    AppendOneLine(line, key);
    line += '=';
    AppendOneLine(line, value);
  }
  return line;
}

void ServerLog::Info(std::string_view message, const LogFields& fields) { Write("info", message, fields); }
void ServerLog::Warning(std::string_view message, const LogFields& fields) {
  Write("warning", message, fields);
}
void ServerLog::Error(std::string_view message, const LogFields& fields) { Write("error", message, fields); }
void ServerLog::SetFormat(Format format) { logFormat.store(format); }
// Names match exactly: "JSON" returns false and leaves the format unchanged.
bool ServerLog::SetFormat(std::string_view name) {
  if (name == "text")
    SetFormat(Format::Text);
  else if (name == "json")
    SetFormat(Format::Json);
  else
    return false;
  return true;
}
void ServerLog::SetQuiet(bool quiet) { quietLog.store(quiet); }

}  // namespace server
