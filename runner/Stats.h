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

  static inline float MovementVelocityFirstBird = InitialMovementVelocityFirstBird;    // units per second
  static inline float RotateVelocityFirstBird = InitialRotateVelocity;                 // degrees per second
  static inline float MovementVelocitySecondBird = InitialMovementVelocitySecondBird;  // units per second
  static inline float RotateVelocitySecondBird = InitialRotateVelocity;                // degrees per second
  // While false no bird moves, and the clocks of the two editor quizzes stand still.
  static inline bool isReady = true;

  // Back to the values of a fresh launch (tests and a new start of the game).
  static void Reset() {
    MovementVelocityFirstBird = InitialMovementVelocityFirstBird;
    RotateVelocityFirstBird = InitialRotateVelocity;
    MovementVelocitySecondBird = InitialMovementVelocitySecondBird;
    RotateVelocitySecondBird = InitialRotateVelocity;
    isReady = true;
  }
};

}  // namespace runner
