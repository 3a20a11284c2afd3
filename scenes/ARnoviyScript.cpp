/*
 * Polls the image targets each frame until one is active, then hides the panel and stops polling.
 */
#include "scenes/ARnoviyScript.h"

#include "engine/GameObject.h"

namespace scenes {

// Gives the addresses of the fields, so callers can assign through them while the component lives.
std::array<engine::GameObject**, 12> ARnoviyScript::targets() {
  return {&ImageTarget1, &ImageTarget2, &ImageTarget3, &ImageTarget4,  &ImageTarget5,  &ImageTarget6,
          &ImageTarget7, &ImageTarget8, &ImageTarget9, &ImageTarget10, &ImageTarget11, &ImageTarget12};
}

void ARnoviyScript::Update(float /*deltaTime*/) {
  if (isyes) {
    return;
  }
  for (engine::GameObject** target : targets()) {
    if (*target != nullptr && (*target)->activeSelf()) {
      isyes = true;
      if (Panel != nullptr) Panel->SetActive(false);
      return;
    }
  }
}

}  // namespace scenes
