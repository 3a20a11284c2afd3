#pragma once
// What the AR view's prompts (ARUI's search panel, YetAnotherARscript's canvas) share.

#include "engine/GameObject.h"

namespace scenes {

// Shows `prompt` while the image target is lost and hides it while it is tracked, switching only
// on a change; `seen` holds whether the target was tracked at the last change.
inline void ShowWhileTargetLost(const engine::GameObject* target, bool& seen, engine::GameObject* prompt) {
  if (target == nullptr) {
    return;
  }
  const bool tracked = target->activeSelf();
  if (tracked == seen) {
    return;
  }
  seen = tracked;
  if (prompt != nullptr) prompt->SetActive(!tracked);
}

}  // namespace scenes
