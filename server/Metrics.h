#pragma once

#include <memory>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Scores "SetScore" refused, by why.
struct ScoreRefusals {
  int64_t implausible = 0;  // more than a real run can score (the plausibility rule)
  int64_t checkValue = 0;   // E does not match the score
  int64_t closed = 0;       // the rating is closed
  int64_t other = 0;        // unknown player, a score that is no whole number, ...
};

// A histogram with fixed upper bounds, as Prometheus keeps one: counts per bucket, the sum and
// the count. Lock-free; a reader may see a sum a moment ahead of its buckets, which is fine.
class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  void Observe(double value);

  struct Snapshot {
    std::vector<double> bounds;
    std::vector<uint64_t> cumulative;  // one per bound, then +Inf
    double sum = 0;
    uint64_t count = 0;
  };
  Snapshot Read() const;

 private:
  std::vector<double> bounds_;
  std::unique_ptr<std::atomic<uint64_t>[]> counts_;  // bounds_.size() + 1
  std::atomic<uint64_t> count_{0};
  std::atomic<double> sum_{0};
};

// What the server counts for `/metrics` and the operator's console. Thread-safe; recording is a
// few atomic adds, so it stays on the hot path.
class Metrics {
 public:
  // `methods`: the hub's method names; calls of any other name count as "unknown".
  explicit Metrics(std::vector<std::string> methods);

  // One hub invocation: `method` indexes the names given (an index past them is "unknown").
  void RecordCall(std::size_t method, bool ok, double seconds);
  void ConnectionOpened();
  void ConnectionClosed();
  // One durable commit of the store carrying `writes` changes.
  void RecordCommit(std::size_t writes, double seconds);

  int64_t Connections() const { return open_.load(); }
  uint64_t Calls() const;
  // Notes the number of calls so far; the server's one-second timer calls it.
  void Sample(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  // Hub calls a second over the last samples (up to ten seconds); 0 before two samples.
  double CallsPerSecond() const;

  // Values read from the rules when the page is asked for.
  struct Gauges {
    int64_t players = 0;
    double periodSecondsLeft = 0;
    bool ratingOpen = true;
    ScoreRefusals refused;
    std::string version;
    std::string commit;
  };
  // The Prometheus text format (version 0.0.4).
  std::string Render(const Gauges& gauges) const;

  static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

 private:
  struct MethodCounters {
    std::atomic<uint64_t> ok{0};
    std::atomic<uint64_t> error{0};
    Histogram seconds;
    MethodCounters();
  };

  std::vector<std::string> names_;
  std::vector<std::unique_ptr<MethodCounters>> methods_;  // names_.size() + 1, the last "unknown"
  std::atomic<int64_t> open_{0};
  std::atomic<uint64_t> opened_{0};
  std::atomic<uint64_t> commits_{0};
  Histogram commitWrites_;
  Histogram commitSeconds_;

  // The recent samples of Calls(), oldest first, for the rate.
  struct CallSample {
    std::chrono::steady_clock::time_point at;
    uint64_t calls = 0;
  };
  mutable std::mutex samplesMutex_;
  std::vector<CallSample> samples_;
};

}  // namespace server
