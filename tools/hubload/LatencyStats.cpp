/*
 * Sorts a list of nanosecond samples once and reads count, mean, maximum and percentiles from it,
 * in milliseconds.
 */
#include "tools/hubload/LatencyStats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace hubload {

LatencySummary Summarise(std::vector<int64_t> nanoseconds) {
  LatencySummary summary;
  // No samples give all zeros; rank and back() need at least one.
  if (nanoseconds.empty()) return summary;
  std::sort(nanoseconds.begin(), nanoseconds.end());
  const auto n = nanoseconds.size();
  auto rank = [&](double fraction) {
    // Ranks count from 1: of 10 samples, 0.50 gives rank 5, index 4, and 0.99 gives ceil(9.9) =
    // 10, the last.
    const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(n)));
    return static_cast<double>(nanoseconds[std::clamp<std::size_t>(index, 1, n) - 1]) / 1e6;
  };
  summary.count = static_cast<int64_t>(n);
  summary.meanMs =
      std::accumulate(nanoseconds.begin(), nanoseconds.end(), 0.0) / static_cast<double>(n) / 1e6;
  summary.p50Ms = rank(0.50);
  summary.p90Ms = rank(0.90);
  summary.p99Ms = rank(0.99);
  summary.p999Ms = rank(0.999);
  summary.maxMs = static_cast<double>(nanoseconds.back()) / 1e6;
  return summary;
}

}  // namespace hubload
