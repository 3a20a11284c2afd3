#include "scenes/YetAnotherARscript.h"

#include "engine/GameObject.h"

namespace scenes {

void YetAnotherARscript::Update(float /*deltaTime*/) {
  if (ImageTarget == nullptr) {
    return;
  }
  const bool tracked = ImageTarget->activeSelf();
  if (tracked && !isOn) {
    isOn = true;
    if (Canvas != nullptr) Canvas->SetActive(false);
  } else if (!tracked && isOn) {
    isOn = false;
    if (Canvas != nullptr) Canvas->SetActive(true);
  }
}

}  // namespace scenes
