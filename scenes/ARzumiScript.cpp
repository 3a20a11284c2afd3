#include "scenes/ARzumiScript.h"

#include "engine/Prefs.h"

namespace scenes {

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
