#pragma once
// Class-level game state that many components read and write directly.

namespace shared {

class Statistic {
 public:
  Statistic() = delete;

  static float Speed;  // track speed: 0 stopped, 3 standard, 9 fast
  static bool isGameStart;
  static bool InRestartPanel;
  static bool RandomNumbersOn;
  static bool Russian;

  // Back to the values of a fresh launch (engine::Engine::Reset runs it).
  static void Reset();
};

}  // namespace shared
