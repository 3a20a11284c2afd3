#pragma once
// Hides its panel (the AR welcome and safety note) once, the first time any of its
// twelve image targets is found, and never shows it again.

#include <array>

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace scenes {

class ARnoviyScript : public engine::Component {
 public:
  engine::GameObject* Panel = nullptr;
  engine::GameObject* ImageTarget1 = nullptr;
  engine::GameObject* ImageTarget2 = nullptr;
  engine::GameObject* ImageTarget3 = nullptr;
  engine::GameObject* ImageTarget4 = nullptr;
  engine::GameObject* ImageTarget5 = nullptr;
  engine::GameObject* ImageTarget6 = nullptr;
  engine::GameObject* ImageTarget7 = nullptr;
  engine::GameObject* ImageTarget8 = nullptr;
  engine::GameObject* ImageTarget9 = nullptr;
  engine::GameObject* ImageTarget10 = nullptr;
  engine::GameObject* ImageTarget11 = nullptr;
  engine::GameObject* ImageTarget12 = nullptr;
  bool isyes = false;  // a target has been found

  // The twelve fields in order, for builders that fill them in a loop.
  std::array<engine::GameObject**, 12> targets();

  void Update(float deltaTime) override;
};

}  // namespace scenes
