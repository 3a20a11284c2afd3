#pragma once
// The local backend of both analytics services: every event becomes one JSON line
//   {"time":"2024-05-01T12:00:00.123Z","service":"mobile","name":"Info","params":{}}
// appended to an events file. Lines are written by a worker thread of the file's own,
// so a report never waits for the disk, and a file that cannot be written costs a
// warning in the log, never the action that was reported.

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analytics/AnalyticsSink.h"

namespace analytics {

class EventFile {
 public:
  explicit EventFile(std::filesystem::path path);
  // Writes what is still queued, then stops the worker.
  ~EventFile();
  EventFile(const EventFile&) = delete;
  EventFile& operator=(const EventFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Queues one line; returns at once.
  void Append(Service service, std::string_view name, const EventParams& params);
  // Asks the worker to write what is queued now; returns at once.
  void Flush();
  // Waits until everything queued so far is on disk (shutdown and tests, not the frame).
  void Drain();

  // One event as its line (without the line break).
  static std::string Line(Service service, std::string_view name, const EventParams& params);

 private:
  void Work();
  void WriteOut(std::vector<std::string>& lines);

  std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::vector<std::string> queue_;
  std::uint64_t queued_ = 0;   // lines ever queued
  std::uint64_t handled_ = 0;  // lines ever written (or dropped after a failed write)
  bool stopping_ = false;
  bool warned_ = false;
  std::thread worker_;
};

// A sink of one service that appends to a shared events file.
class EventFileSink final : public AnalyticsSink {
 public:
  EventFileSink(Service service, std::shared_ptr<EventFile> file)
      : service_(service), file_(std::move(file)) {}

  void LogEvent(std::string_view name, const EventParams& params) override {
    file_->Append(service_, name, params);
  }
  void Flush() override { file_->Flush(); }

 private:
  Service service_;
  std::shared_ptr<EventFile> file_;
};

// Sends both services' events to the file at `path` (the app's set-up). Returns the
// file, so its owner can drain it at shutdown.
std::shared_ptr<EventFile> InstallEventFile(const std::filesystem::path& path);

}  // namespace analytics
