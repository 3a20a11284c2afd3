#pragma once
// A decor bird on the second bird's pace (Stats::MovementVelocitySecondBird, which a
// jumping second bird or the race quiz's boost may rewrite).

#include "runner/WaypointFollower.h"

namespace runner {

class AIMoveSecondBird : public WaypointFollower {
 public:
  static constexpr float SpeedAdded = 0.5f;
  void Update(float deltaTime) override;
};

}  // namespace runner
