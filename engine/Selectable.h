#pragma once
#include "engine/Component.h"

namespace engine {

// A UI control the player can use: a button, toggle, input field or slider.
class Selectable : public Component {
 public:
  bool interactable = true;
  // How the control's look follows its state: ColorTint greys a control that cannot be
  // used; None keeps its own colours (an answer that shows its verdict once tapped).
  enum class Transition { ColorTint, None };
  Transition transition = Transition::ColorTint;

  // Active, enabled, interactable itself and in its whole chain of canvas groups.
  bool IsInteractable() const;
  // What a tap on it does (engine::UI calls this only when IsInteractable()).
  virtual void Click() {}
};

}  // namespace engine
