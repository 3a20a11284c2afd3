/*
 * Hands its own object to the scene manager as it wakes.
 */
#include "scenes/DontDestroy.h"

#include "engine/SceneManager.h"

namespace scenes {

void DontDestroy::Awake() { engine::SceneManager::DontDestroyOnLoad(gameObject()); }

}  // namespace scenes
