#pragma once
// The common part of the three runner displays (RavaDevoeScript, ARzumiScript,
// ARModeScript): four runners unlocked by points, by colour. A runner whose
// threshold is reached is switched on; none is ever switched off by a display.

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace scenes {

class RunnerDisplay : public engine::Component {
 public:
  static constexpr int GreenFrom = 100;
  static constexpr int BlueFrom = 200;
  static constexpr int YellowFrom = 400;
  static constexpr int RedFrom = 600;

  engine::GameObject* RunnerGreen = nullptr;
  engine::GameObject* RunnerRed = nullptr;
  engine::GameObject* RunnerYellow = nullptr;
  engine::GameObject* RunnerBlue = nullptr;

  // The points read last.
  int gamersRating() const { return _gamersRating; }

 protected:
  // Switches on the runners of the bands reached: green from 100, blue from 200,
  // yellow from 400, red from 600.
  void ShowRunnersFor(int points);
  static void ShowRunner(engine::GameObject* runner);

  int _gamersRating = 0;
};

}  // namespace scenes
