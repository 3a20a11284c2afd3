#pragma once
#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

// An on/off switch. A tap flips it; SetIsOn from code notifies too, unless
// SetIsOnWithoutNotify is used.
class Toggle : public Selectable {
 public:
  bool isOn = false;
  Event<bool> onValueChanged;

  void SetIsOn(bool on) {
    if (isOn != on) {
      isOn = on;
      onValueChanged.Raise(isOn);
    }
  }
  void SetIsOnWithoutNotify(bool on) { isOn = on; }
  void Click() override { SetIsOn(!isOn); }
};

}  // namespace engine
