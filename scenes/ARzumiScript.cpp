/*
 * Uses a class-level flag as a one-shot request: while it is set, the next Update reads the
 * points, shows the runners and clears it for all instances.
 */
#include "scenes/ARzumiScript.h"

#include "engine/ClassLevelState.h"
#include "engine/Prefs.h"

namespace scenes {

bool ARzumiScript::isactive = true;

void ARzumiScript::Reset() { isactive = true; }

namespace {
const engine::ClassLevelState::Registration kARzumiScriptFreshLaunch{&ARzumiScript::Reset};
}

void ARzumiScript::Awake() { isactive = true; }

void ARzumiScript::Update(float /*deltaTime*/) {
  if (!isactive) {
    return;
  }
  _gamersRating = engine::Prefs::GetInt("allScore");
  ShowRunnersFor(_gamersRating);
  isactive = false;
}

}  // namespace scenes
