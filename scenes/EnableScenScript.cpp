/*
 * Compares the active scene index with a flag on every update, so the group is switched once per
 * change between scenes 0 and 1.
 */
#include "scenes/EnableScenScript.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace scenes {

void EnableScenScript::Update(float /*deltaTime*/) {
  const int scene = engine::SceneManager::activeSceneIndex();
  if (scene == 0 && !check) {
    if (AllTheStaff != nullptr) AllTheStaff->SetActive(true);
    check = true;
  }
  if (scene == 1 && check) {
    if (AllTheStaff != nullptr) AllTheStaff->SetActive(false);
    check = false;
  }
}

}  // namespace scenes
