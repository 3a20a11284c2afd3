/*
 * A selectable control that passes each click on to onClick's listeners.
 */
#pragma once
#include "engine/Event.h"
#include "engine/Selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> onClick;
  void Click() override { onClick.Raise(); }
};

}  // namespace engine
