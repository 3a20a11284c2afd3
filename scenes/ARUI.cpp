#include "scenes/ARUI.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace scenes {

void ARUI::Domoy() { engine::SceneManager::LoadScene(MainSceneIndex); }

void ARUI::Update(float /*deltaTime*/) {
  if (ImageTarget == nullptr) {
    return;
  }
  const bool tracked = ImageTarget->activeSelf();
  if (tracked && !isOn) {
    isOn = true;
    if (SearchPanel != nullptr) SearchPanel->SetActive(false);
  } else if (!tracked && isOn) {
    isOn = false;
    if (SearchPanel != nullptr) SearchPanel->SetActive(true);
  }
}

}  // namespace scenes
