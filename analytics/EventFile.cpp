/*
 * Turns events into JSON lines on the caller's thread and appends them to a file on a worker
 * thread. Append queues a line under the mutex and wakes the worker, which takes the whole queue
 * at once and writes it with the mutex released. Two totals that only grow, lines queued and lines
 * handled, tell Drain when the lines it waits for are done.
 */
#include "analytics/EventFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace analytics {
namespace {

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The remainder is the part within the second, taken from the same reading as the seconds so
  // that the two agree; 7 ms prints as "007".
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

}  // namespace

// The worker starts inside this constructor and uses the mutex, the queue and the flags at once,
// so worker_ must stay the last member declared.
EventFile::EventFile(std::filesystem::path path) : path_(std::move(path)), worker_([this] { Work(); }) {}

EventFile::~EventFile() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or the worker could test its condition, miss the change and then sleep
    // through the notification.
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::string EventFile::Line(Service service, std::string_view name, const EventParams& params) {
  nlohmann::ordered_json line;
  line["time"] = UtcNow();
  line["service"] = service == Service::Mobile ? "mobile" : "social";
  line["name"] = std::string(name);
  line["params"] = nlohmann::json::object();
  for (const auto& [key, value] : params) line["params"][key] = value;
  // Texts come from the game's own code; a broken UTF-8 byte must not lose the event.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EventFile::Append(Service service, std::string_view name, const EventParams& params) {
  std::string line = Line(service, name, params);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    ++queued_;
  }
  wake_.notify_one();
}

void EventFile::Flush() { wake_.notify_one(); }

void EventFile::Drain() {
  std::unique_lock lock(mutex_);
  // Lines appended during the wait do not move the target: with 5 queued and 3 handled, two more
  // handled lines end it.
  const std::uint64_t target = queued_;
  wake_.notify_one();
  written_.wait(lock, [&] { return handled_ >= target; });
}

void EventFile::Work() {
  std::vector<std::string> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // A stop alone does not end the loop; lines still queued are written first.
    if (queue_.empty() && stopping_) return;
    // The batch is empty here, so the swap also empties the queue.
    batch.swap(queue_);
    lock.unlock();
    WriteOut(batch);
    lock.lock();
    // Counted even when the write failed; otherwise Drain would wait for ever.
    handled_ += batch.size();
    batch.clear();
    written_.notify_all();
  }
}

void EventFile::WriteOut(std::vector<std::string>& lines) {
  std::error_code ignored;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
  out.flush();
  if (!out && !warned_) {
    warned_ = true;  // once: a full disk must not fill the log as well
    engine::Log::Warning("Analytics: cannot write the events file " + path_.string());
  }
}

std::shared_ptr<EventFile> InstallEventFile(const std::filesystem::path& path) {
  auto file = std::make_shared<EventFile>(path);
  AnalyticsSinks::Add(Service::Mobile, std::make_shared<EventFileSink>(Service::Mobile, file));
  AnalyticsSinks::Add(Service::Social, std::make_shared<EventFileSink>(Service::Social, file));
  return file;
}

}  // namespace analytics
