/*
 * Hands the target, the remembered isOn and the panel to a shared helper each frame.
 */
#include "scenes/ARUI.h"

#include "engine/SceneManager.h"
#include "scenes/LostTargetPrompt.h"

namespace scenes {

void ARUI::Domoy() { engine::SceneManager::LoadScene(MainSceneIndex); }

void ARUI::Update(float /*deltaTime*/) { ShowWhileTargetLost(ImageTarget, isOn, SearchPanel); }

}  // namespace scenes
