/*
 * Rewrites the label from the shared language flag on waking and every frame; a label set
 * beforehand wins over the object's own Text.
 */
#include "screens/BilingualText.h"

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "screens/UIControllerParts.h"
#include "shared/Statistic.h"

namespace screens {

void BilingualText::Awake() {
  if (label == nullptr) {
    label = GetComponent<engine::Text>();
  }
  Apply();
}

void BilingualText::Update(float /*deltaTime*/) { Apply(); }

void BilingualText::Apply() { parts::Write(label, shared::Statistic::Russian ? russian : english); }

}  // namespace screens
