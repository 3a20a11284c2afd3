#include "app/FramePacer.h"

namespace app {

std::optional<FramePacer::Clock::time_point> FramePacer::After(double frameSeconds, Clock::time_point now) {
  due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds));
  if (due_ - now > kShortestSleep) {
    return due_;
  }
  if (now - due_ > kMostCaughtUp) {
    due_ = now - kMostCaughtUp;  // a long stall is not made up at once
  }
  return std::nullopt;
}

}  // namespace app
