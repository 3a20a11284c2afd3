/*
 * Each frame lends its remembered flag to ShowWhileTargetLost for the switch.
 */
#include "scenes/YetAnotherARscript.h"

#include "scenes/LostTargetPrompt.h"

namespace scenes {

void YetAnotherARscript::Update(float /*deltaTime*/) { ShowWhileTargetLost(ImageTarget, isOn, Canvas); }

}  // namespace scenes
