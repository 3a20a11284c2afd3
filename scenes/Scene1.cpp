/*
 * Switches between the start panel, instruction panel and loading screen by toggling objects,
 * skips unassigned ones, and shows the loading screen before requesting the scene.
 */
#include "scenes/Scene1.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace scenes {

void Scene1::InstructPanel() {
  if (StartP != nullptr) StartP->SetActive(false);
  if (Instruct != nullptr) Instruct->SetActive(true);
}

void Scene1::Scene2() {
  if (Instruct != nullptr) Instruct->SetActive(false);
  if (LoadScreen != nullptr) LoadScreen->SetActive(true);
  engine::SceneManager::LoadScene(RavadevoSceneIndex);
}

}  // namespace scenes
