#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Time::Reset() {
  deltaTime_ = 0;
  unscaledDeltaTime_ = 0;
  time_ = 0;
  unscaledTime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  maximumDeltaTime_ = kDefaultMaximumDeltaTime;
}

void Time::Advance(float realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0) {
    realSeconds = 0;
  }
  unscaledDeltaTime_ = std::min(realSeconds, maximumDeltaTime_);
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  time_ += deltaTime_;
  unscaledTime_ += unscaledDeltaTime_;
  ++frameCount_;
}

}  // namespace engine
