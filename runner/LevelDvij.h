#pragma once
// Scenery that drifts toward the runner at the shared speed while a run is on,
// in the engine's fixed steps like the track it goes with.

#include "engine/Component.h"

namespace runner {

class LevelDvij : public engine::Component {
 public:
  void FixedUpdate() override;
  void MovePlatform();
};

}  // namespace runner
