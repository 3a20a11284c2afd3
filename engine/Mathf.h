/*
 * Stateless float and int helpers; those that interpolate or wrap build on the clamps, which need
 * min <= max.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

// Scalar helpers used all over the game code.
struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  static constexpr float Epsilon = 1e-6f;

  static float Clamp(float value, float min, float max) { return std::clamp(value, min, max); }
  static int Clamp(int value, int min, int max) { return std::clamp(value, min, max); }
  static float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Equal ends give 0 instead of dividing by zero. The ends may be reversed: InverseLerp(10, 0,
  // 2.5) is -7.5 / -10 = 0.75.
  static float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : Clamp01((value - a) / (b - a));
  }
  // Moves current toward target by at most maxDelta, landing exactly on target.
  static float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
      return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
  }
  // The tolerance is relative above magnitude 1 and a flat 1e-6 below it, so values near zero can
  // still match.
  static bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
  }
  // Floor wraps negative input upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp catches
  // results that rounding leaves just outside the range.
  static float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  // Difference b - a in degrees, wrapped to (-180, 180].
  static float DeltaAngle(float a, float b) {
    // From 350 to 10 the raw -340 repeats to 20; from 10 to 350 the 340 becomes -20.
    float delta = Repeat(b - a, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
  }
  static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
  static int RoundToInt(float f) { return static_cast<int>(std::round(f)); }
};

}  // namespace engine
