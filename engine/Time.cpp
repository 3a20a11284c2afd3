#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Frame times come in as floats (1/144 s is not exact), so a sum of frames
// that should make whole steps may fall short of them by a rounding error.
constexpr double kStepTolerance = 1e-6;

}  // namespace

void Time::Reset() {
  deltaTime_ = 0;
  unscaledDeltaTime_ = 0;
  time_ = 0;
  unscaledTime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  maximumDeltaTime_ = kDefaultMaximumDeltaTime;
  fixedDeltaTime_ = kDefaultFixedDeltaTime;
  fixedAccumulator_ = 0;
  fixedSteps_ = 0;
  fixedTime_ = 0;
  inFixedStep_ = false;
}

void Time::SetFixedDeltaTime(float seconds) {
  if (std::isfinite(seconds) && seconds > 0) fixedDeltaTime_ = seconds;
}

void Time::Advance(float realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0) {
    realSeconds = 0;
  }
  unscaledDeltaTime_ = std::min(realSeconds, maximumDeltaTime_);
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  time_ += deltaTime_;
  unscaledTime_ += unscaledDeltaTime_;
  fixedAccumulator_ += deltaTime_;
  ++frameCount_;
}

bool Time::BeginFixedStep() {
  const double step = fixedDeltaTime_;
  if (fixedAccumulator_ + kStepTolerance < step) {
    inFixedStep_ = false;
    return false;
  }
  fixedAccumulator_ -= step;
  ++fixedSteps_;
  fixedTime_ += step;
  inFixedStep_ = true;
  return true;
}

}  // namespace engine
