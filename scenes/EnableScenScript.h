#pragma once
// Shows a group only while scene 0 is the active scene: once on arriving in scene 0,
// hidden once on arriving in scene 1 (if it was this component that showed it).

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace scenes {

class EnableScenScript : public engine::Component {
 public:
  engine::GameObject* AllTheStaff = nullptr;

  // Whether AllTheStaff was last shown by this component.
  bool shown() const { return check; }

  void Update(float deltaTime) override;

 private:
  bool check = false;
};

}  // namespace scenes
