/*
 * Decides whether a control can be used, first from its own flags, then from the enabled canvas
 * groups on its object and its ancestors.
 */
#include "engine/Selectable.h"

#include "engine/Canvas.h"

namespace engine {

bool Selectable::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled() || isDestroyed()) {
    return false;
  }
  for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent()) {
    for (const auto& component : o->components()) {
      const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
      if (group == nullptr || !group->enabled()) {
        continue;
      }
      if (!group->interactable || group->locked) {
        return false;
      }
      // The answer is final here, so groups further up cannot veto it.
      if (group->ignoreParentGroups) {
        return true;
      }
    }
  }
  return true;
}

}  // namespace engine
