#pragma once
// The speeds shared by every waypoint bird. The jumping birds rewrite their bird's
// movement velocity each frame; the plain birds of the same bird read it back, so
// both fly at the same pace.

namespace runner {

class Stats {
 public:
  Stats() = delete;

  static constexpr float InitialMovementVelocityFirstBird = 0.45f;
  static constexpr float InitialMovementVelocitySecondBird = 0.25f;
  static constexpr float InitialRotateVelocity = 15.0f;

  static float MovementVelocityFirstBird;   // units per second
  static float RotateVelocityFirstBird;     // degrees per second
  static float MovementVelocitySecondBird;  // units per second
  static float RotateVelocitySecondBird;    // degrees per second
  // While false no bird moves, and the clocks of the two editor quizzes stand still.
  static bool isReady;

  // Back to the values of a fresh launch (engine::Engine::Reset runs it).
  static void Reset();
};

}  // namespace runner
