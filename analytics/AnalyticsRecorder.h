/*
 * Stores each reported event in memory in order of arrival, with a mark that tells whether a flush
 * has followed it. One mutex guards the entries and the flush count. Readers get copies, so a
 * caller can walk a result while other threads go on logging.
 */
#pragma once
// A sink that keeps what it was given, for tests and the debug overlay.

#include "analytics/AnalyticsSink.h"

#include <mutex>
#include <vector>

namespace analytics {

class AnalyticsRecorder : public AnalyticsSink {
 public:
  struct Entry {
    std::string name;
    EventParams params;
    bool sent = false;  // a Flush came after it
  };

  void LogEvent(std::string_view name, const EventParams& params) override {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::string(name), params, false});
  }

  void Flush() override {
    std::lock_guard lock(mutex_);
    ++flushes_;
    // Events logged later start unsent again: log A, flush, log B leaves A sent and B not sent.
    for (Entry& entry : entries_) entry.sent = true;
  }

  std::vector<Entry> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

  std::vector<std::string> Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
  }

  std::size_t Flushes() const {
    std::lock_guard lock(mutex_);
    return flushes_;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    flushes_ = 0;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::size_t flushes_ = 0;
};

}  // namespace analytics
