#pragma once
// The frame loop's pace: frames fall due one after another on a schedule, so that a sleep that
// lasted longer than asked (a busy machine) is made up by the next frames, up to kMostCaughtUp,
// and a wait too short to sleep well is left for a later frame.

#include <chrono>
#include <optional>

namespace app {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kShortestSleep = std::chrono::microseconds(500);
  static constexpr auto kMostCaughtUp = std::chrono::milliseconds(50);

  explicit FramePacer(Clock::time_point start) : due_(start) {}

  // After a frame of `frameSeconds` (real time) that ended at `now`: when to sleep until, or
  // nothing when the next frame is due already or within kShortestSleep.
  std::optional<Clock::time_point> After(double frameSeconds, Clock::time_point now);

 private:
  Clock::time_point due_;
};

}  // namespace app
