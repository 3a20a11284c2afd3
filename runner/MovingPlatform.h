#pragma once
// Scenery that has passed far enough behind the runner goes back to its spawn point.

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace runner {

class MovingPlatform : public engine::Component {
 public:
  // Behind this world z an object returns to Point, whether or not a run is on.
  static constexpr float ReturnBehindZ = -59.0f;

  engine::GameObject* Point = nullptr;

  void Update(float deltaTime) override;
};

}  // namespace runner
