#pragma once
// The start screen's two buttons: go (the camera to the menu, the back panel away)
// and quit.

#include "engine/Component.h"

namespace engine {
class Animator;
}

namespace scenes {

class StartGame : public engine::Component {
 public:
  static constexpr float StartSpeed = 3.0f;

  engine::Animator* Animator = nullptr;   // takes the trigger "Menu"
  engine::Animator* StartBack = nullptr;  // the start screen's back panel; takes "off"

  void StartGamee();
  void Exit();
};

}  // namespace scenes
