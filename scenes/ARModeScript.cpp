/*
 * Reads the best score once and shows green separately before the shared bands are applied.
 */
#include "scenes/ARModeScript.h"

#include "engine/Prefs.h"

namespace scenes {

void ARModeScript::Start() {
  _gamersRating = engine::Prefs::GetInt("BestScore");
  if (_gamersRating >= 0) {
    ShowRunner(RunnerGreen);
  }
  ShowRunnersFor(_gamersRating);
}

}  // namespace scenes
