#pragma once
// Small steps the game controller's source files share. A scene object or
// control the scene did not assign is skipped, as the screens skip theirs, so a
// partly built interface still runs.

#include <string_view>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Selectable.h"
#include "engine/Text.h"

namespace game::steps {

inline void SetActive(engine::GameObject* object, bool active) {
  if (object != nullptr) {
    object->SetActive(active);
  }
}

inline bool IsActive(const engine::GameObject* object) { return object != nullptr && object->activeSelf(); }

inline void SetInteractable(engine::Selectable* control, bool interactable) {
  if (control != nullptr) {
    control->interactable = interactable;
  }
}

inline void Write(engine::Text* label, std::string_view text) {
  if (label != nullptr && label->text != text) {
    label->text.assign(text);
  }
}

inline void Fire(engine::Animator* panel, std::string_view trigger) {
  if (panel != nullptr) {
    panel->SetTrigger(trigger);
  }
}

// Activates the panel's object and plays the state.
inline void ShowAndPlay(engine::Animator* panel, std::string_view state) {
  if (panel != nullptr) {
    panel->gameObject().SetActive(true);
    panel->Play(state);
  }
}

inline void Hide(engine::Animator* panel) {
  if (panel != nullptr) {
    panel->gameObject().SetActive(false);
  }
}

}  // namespace game::steps
