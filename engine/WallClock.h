#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// The phone's own clock, in Unix milliseconds: the system clock unless a test
// (or a simulation that runs faster than real time) sets its own.
class WallClock {
 public:
  static std::int64_t NowMs();
  static void Set(std::function<std::int64_t()> now);
  static void Reset();  // back to the system clock
};

}  // namespace engine
