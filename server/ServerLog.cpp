#include "server/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "server/Settings.h"

namespace server {
namespace {

std::atomic<bool> quietLog{false};
std::mutex logMutex;

void Write(const char* level, std::string_view message) {
    if (quietLog.load()) return;
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::string line = FormatUtcTime(now) + " " + level + " ";
    // One event, one line.
    for (const char c : message) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
    line.push_back('\n');
    const std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void ServerLog::Info(std::string_view message) { Write("info", message); }
void ServerLog::Warning(std::string_view message) { Write("warning", message); }
void ServerLog::Error(std::string_view message) { Write("error", message); }
void ServerLog::SetQuiet(bool quiet) { quietLog.store(quiet); }

}  // namespace server
