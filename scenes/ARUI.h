#pragma once
// The search prompt of the AR view: shown while the image target is lost, hidden
// while it is tracked, switched only on a change. Its home button loads scene 0.

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace scenes {

class ARUI : public engine::Component {
 public:
  static constexpr int MainSceneIndex = 0;

  engine::GameObject* SearchPanel = nullptr;
  engine::GameObject* ImageTarget = nullptr;
  bool isOn = false;  // the target was seen on at the last change

  void Domoy();
  void Update(float deltaTime) override;
};

}  // namespace scenes
