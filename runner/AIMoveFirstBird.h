#pragma once
// A decor bird on the first bird's pace: it flies its course at whatever
// Stats::MovementVelocityFirstBird holds (a jumping first bird rewrites it each frame).

#include "runner/WaypointFollower.h"

namespace runner {

class AIMoveFirstBird : public WaypointFollower {
 public:
  static constexpr float SpeedAdded = 0.5f;
  void Update(float deltaTime) override;
};

}  // namespace runner
