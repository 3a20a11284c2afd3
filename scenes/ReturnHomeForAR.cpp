/*
 * Loads scene 1 by an index that must equal RavadevoScene::BuildIndex.
 */
#include "scenes/ReturnHomeForAR.h"

#include "engine/SceneManager.h"

namespace scenes {

void ReturnHomeForAR::ReturnRavaDevo() { engine::SceneManager::LoadScene(RavadevoSceneIndex); }

}  // namespace scenes
