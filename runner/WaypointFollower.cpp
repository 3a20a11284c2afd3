/*
 * Advances a bird by one frame along its course: move, turn, then test for arrival. Only the
 * position decides arrival, so a bird may go on before its turn is complete.
 */
#include "runner/WaypointFollower.h"

#include "engine/Transform.h"
#include "runner/Stats.h"

namespace runner {

void WaypointFollower::FlyStep(float deltaTime, float velocity, float speedAdded, float rotateVelocity) {
  if (!Stats::isReady || finished()) {
    return;
  }
  engine::Transform* target = WayPoints[static_cast<std::size_t>(_count)];
  if (target == nullptr) {
    ++_count;  // a hole in the course: fly on to the next waypoint
    return;
  }
  engine::Transform& self = transform();
  self.SetPosition(
      engine::Vector3::MoveTowards(self.position(), target->position(), deltaTime * (velocity + speedAdded)));
  // At 15 degrees per second and a 0.02 s frame the limit is 0.3 + 0.5 = 0.8 degrees.
  self.SetRotation(engine::Quaternion::RotateTowards(self.rotation(), target->rotation(),
                                                     deltaTime * rotateVelocity + ExtraTurnPerFrame));
  if ((self.position() - target->position()).sqrMagnitude() < ArrivalSqrDistance) {
    ++_count;
  }
}

}  // namespace runner
