/*
 * Turns points into switched-on runners, skipping any left null or already on.
 */
#include "scenes/RunnerDisplay.h"

#include "engine/GameObject.h"

namespace scenes {

void RunnerDisplay::ShowRunner(engine::GameObject* runner) {
  if (runner != nullptr && !runner->activeSelf()) {
    runner->SetActive(true);
  }
}

void RunnerDisplay::ShowRunnersFor(int points) {
  // Separate ifs let the bands add up: 450 points reach green, blue and yellow.
  if (points >= GreenFrom) ShowRunner(RunnerGreen);
  if (points >= BlueFrom) ShowRunner(RunnerBlue);
  if (points >= YellowFrom) ShowRunner(RunnerYellow);
  if (points >= RedFrom) ShowRunner(RunnerRed);
}

}  // namespace scenes
