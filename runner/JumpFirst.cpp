/*
 * Picks the velocity by the waypoint index in _count, publishes it in Stats, then flies with it.
 */
#include "runner/JumpFirst.h"

#include <algorithm>

#include "runner/Stats.h"

namespace runner {

// Index 8 is in the table and gives 3.0; index 10 is not and gives 0.45.
float JumpFirst::SegmentVelocity(std::int32_t index) {
  const bool fast = std::find(FastWayPoints.begin(), FastWayPoints.end(), index) != FastWayPoints.end();
  return fast ? FastVelocity : SlowVelocity;
}

void JumpFirst::Update(float deltaTime) {
  Stats::MovementVelocityFirstBird = SegmentVelocity(_count);
  FlyStep(deltaTime, Stats::MovementVelocityFirstBird, SpeedAdded, Stats::RotateVelocityFirstBird);
}

}  // namespace runner
