#pragma once

#include <cstdint>
#include <vector>

namespace hubload {

// Round-trip times of a set of invocations, in milliseconds. Percentiles are nearest-rank.
struct LatencySummary {
  int64_t count = 0;
  double meanMs = 0;
  double p50Ms = 0;
  double p90Ms = 0;
  double p99Ms = 0;
  double p999Ms = 0;
  double maxMs = 0;
};

// Takes the samples (nanoseconds) by value: they are sorted.
LatencySummary Summarise(std::vector<int64_t> nanoseconds);

}  // namespace hubload
