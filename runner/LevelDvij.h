#pragma once
// Scenery that drifts toward the runner at the shared speed while a run is on.

#include "engine/Component.h"

namespace runner {

class LevelDvij : public engine::Component {
 public:
  void Update(float deltaTime) override;
  void MovePlatform();
};

}  // namespace runner
