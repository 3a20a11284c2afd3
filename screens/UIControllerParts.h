#pragma once
// Small steps shared by the UIController's source files. A missing reference
// (a panel the scene did not assign) is skipped, so a partly built interface
// still runs.

#include <string_view>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

namespace screens::parts {

inline void Fire(engine::Animator* panel, std::string_view trigger) {
  if (panel != nullptr) {
    panel->SetTrigger(trigger);
  }
}

inline void PlayState(engine::Animator* animator, std::string_view state) {
  if (animator != nullptr) {
    animator->Play(state);
  }
}

inline void SetActive(engine::GameObject* object, bool active) {
  if (object != nullptr) {
    object->SetActive(active);
  }
}

inline void SetInteractable(engine::CanvasGroup* group, bool interactable) {
  if (group != nullptr) {
    group->interactable = interactable;
  }
}

// Writes a label only when its text changes.
inline void Write(engine::Text* label, std::string_view text) {
  if (label != nullptr && label->text != text) {
    label->text.assign(text);
  }
}

}  // namespace screens::parts
