/*
 * Smooths each coordinate with a cut-off that follows its own smoothed speed, then holds each
 * corner in a round dead zone. value_ carries the filter from call to call, and held_ is what
 * callers get. Reset comes before the first Filter, or the corners would start from zero.
 */
#include "engine/ar/CornerSmoother.h"

#include <cmath>

namespace engine::ar {
namespace {

// The weight of a new sample: 1 Hz at 1/30 s gives a tau of 0.159 and a weight of about 0.17.
float Alpha(float cutoff, double dt) {
  const double tau = 1.0 / (2.0 * 3.14159265358979 * cutoff);
  return static_cast<float>(1.0 / (1.0 + tau / dt));
}

}  // namespace

void CornerSmoother::Reset(const std::array<Vector2, 4>& corners, double seconds) {
  value_ = corners;
  held_ = corners;
  speed_ = {};
  last_ = seconds;
}

const std::array<Vector2, 4>& CornerSmoother::Filter(const std::array<Vector2, 4>& corners, double seconds) {
  const double dt = seconds - last_;
  last_ = seconds;
  // Negated so that a NaN also ends here.
  if (!(dt > 1e-6)) {
    return held_;  // the same moment again (or time going back): nothing new to weigh
  }
  const float ad = Alpha(settings_.derivativeCutoff, dt);
  for (int i = 0; i < 4; ++i) {
    float* value[2] = {&value_[i].x, &value_[i].y};
    float* speed[2] = {&speed_[i].x, &speed_[i].y};
    const float measured[2] = {corners[i].x, corners[i].y};
    for (int axis = 0; axis < 2; ++axis) {
      const float rawSpeed = static_cast<float>((measured[axis] - *value[axis]) / dt);
      *speed[axis] += ad * (rawSpeed - *speed[axis]);
      const float cutoff = settings_.minCutoff + settings_.beta * std::abs(*speed[axis]);
      *value[axis] += Alpha(cutoff, dt) * (measured[axis] - *value[axis]);
    }
    const Vector2 away = value_[i] - held_[i];
    const float distance = away.magnitude();
    if (distance > settings_.stillPixels) {
      // With a radius of 0.6, a corner 1.6 pixels away moves 1.0 and stays 0.6 behind.
      held_[i] = held_[i] + away * ((distance - settings_.stillPixels) / distance);
    }
  }
  return held_;
}

}  // namespace engine::ar
