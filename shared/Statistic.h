#pragma once
// Class-level game state that many components read and write directly.

namespace shared {

class Statistic {
 public:
  Statistic() = delete;

  static inline float Speed = 3.0f;  // track speed: 0 stopped, 3 standard, 9 fast
  static inline bool isGameStart = false;
  static inline bool InRestartPanel = false;
  static inline bool RandomNumbersOn = false;
  static inline bool Russian = true;

  // Back to the values of a fresh launch (tests and a new start of the game).
  static void Reset() {
    Speed = 3.0f;
    isGameStart = false;
    InRestartPanel = false;
    RandomNumbersOn = false;
    Russian = true;
  }
};

}  // namespace shared
