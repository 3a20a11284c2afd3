#pragma once
#include <cstdint>

namespace engine {

// Frame time, advanced once per frame by Engine::Tick.
// deltaTime is the capped frame time scaled by timeScale; waits of timed
// routines count this scaled game time, so they stand still at timeScale 0.
//
// The physics (rigid bodies, trigger contacts) and the FixedUpdate hooks run
// in fixed steps of fixedDeltaTime, as many per frame as the scaled frame time
// has accumulated: the same game time gives the same steps at any frame rate.
// Inside a fixed step deltaTime() answers the fixed step.
class Time {
 public:
  static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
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

  // The physics step, seconds of game time.
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void SetFixedDeltaTime(float seconds);
  // Game time at the end of the last fixed step run.
  static double fixedTime() { return fixedTime_; }
  static std::uint64_t fixedStepCount() { return fixedSteps_; }
  static bool inFixedTimeStep() { return inFixedStep_; }

  static constexpr float kDefaultMaximumDeltaTime = 0.3333333f;
  static constexpr float kDefaultFixedDeltaTime = 1.0f / 60.0f;

  static void Reset();
  // Called by Engine::Tick at the start of a frame.
  static void Advance(float realSeconds);
  // Called by Engine::Tick: takes one fixed step out of the accumulated game
  // time and enters it (true), or leaves the fixed phase (false) once less
  // than a step is left over.
  static bool BeginFixedStep();

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float timeScale_ = 1;
  static inline std::uint64_t frameCount_ = 0;
  static inline float maximumDeltaTime_ = kDefaultMaximumDeltaTime;
  static inline float fixedDeltaTime_ = kDefaultFixedDeltaTime;
  static inline double fixedAccumulator_ = 0;
  static inline std::uint64_t fixedSteps_ = 0;
  static inline double fixedTime_ = 0;
  static inline bool inFixedStep_ = false;
};

}  // namespace engine
