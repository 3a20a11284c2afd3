#pragma once
// Shows a canvas while the image target is lost and hides it while it is tracked,
// switching only on a change.

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace scenes {

class YetAnotherARscript : public engine::Component {
 public:
  engine::GameObject* Canvas = nullptr;
  engine::GameObject* ImageTarget = nullptr;

  bool targetSeen() const { return isOn; }
  void Update(float deltaTime) override;

 private:
  bool isOn = false;
};

}  // namespace scenes
