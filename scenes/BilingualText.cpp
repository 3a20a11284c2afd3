/*
 * Keeps a label in step with the chosen language by comparing texts each frame.
 */
#include "scenes/BilingualText.h"

#include "engine/Text.h"
#include "shared/Statistic.h"

namespace scenes {

void BilingualText::Awake() {
  // A label assigned beforehand wins over the object's own Text.
  if (label == nullptr) {
    label = GetComponent<engine::Text>();
  }
  Apply();
}

void BilingualText::Update(float /*deltaTime*/) { Apply(); }

void BilingualText::Apply() {
  if (label == nullptr) {
    return;
  }
  const std::string& wanted = shared::Statistic::Russian ? russian : english;
  if (label->text != wanted) {
    label->text = wanted;
  }
}

}  // namespace scenes
