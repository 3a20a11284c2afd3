#pragma once
#include <cstdint>

namespace engine {

// Frame time, advanced once per frame by Engine::Tick.
// deltaTime is the capped frame time scaled by timeScale; waits of timed
// routines count this scaled game time, so they stand still at timeScale 0.
class Time {
 public:
  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float time() { return static_cast<float>(time_); }
  static double timeAsDouble() { return time_; }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static std::uint64_t frameCount() { return frameCount_; }
  // Longest frame step counted; a longer stall (a debugger, a slow load) counts as this much.
  static float maximumDeltaTime() { return maximumDeltaTime_; }
  static void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }

  static constexpr float kDefaultMaximumDeltaTime = 0.3333333f;

  static void Reset();
  // Called by Engine::Tick at the start of a frame.
  static void Advance(float realSeconds);

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float timeScale_ = 1;
  static inline std::uint64_t frameCount_ = 0;
  static inline float maximumDeltaTime_ = kDefaultMaximumDeltaTime;
};

}  // namespace engine
