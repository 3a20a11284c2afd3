#pragma once
// The common step of the waypoint birds: fly toward the waypoint in hand, turn toward
// its rotation, and take the next one on arrival. There is no looping: once the last
// waypoint is reached the bird stays there.

#include <cstdint>
#include <vector>

#include "engine/Component.h"

namespace engine {
class Transform;
}

namespace runner {

class WaypointFollower : public engine::Component {
 public:
  // The course, in order; assigned in the scene.
  std::vector<engine::Transform*> WayPoints;

  // Index of the waypoint the bird is heading for; the course's length once it is done.
  std::int32_t count() const { return _count; }
  bool finished() const { return _count < 0 || static_cast<std::size_t>(_count) >= WayPoints.size(); }

  // Degrees added to every frame's turn, on top of the rate.
  static constexpr float ExtraTurnPerFrame = 0.5f;
  // Squared distance under which the bird stands on its waypoint.
  static constexpr float ArrivalSqrDistance = 1e-10f;

 protected:
  // Steps 2 to 5 of a bird's frame: nothing while Stats::isReady is false or the
  // course is done; else move by at most dt x (velocity + speedAdded), turn by at
  // most dt x rotateVelocity + ExtraTurnPerFrame degrees, and count an arrival.
  void FlyStep(float deltaTime, float velocity, float speedAdded, float rotateVelocity);

  std::int32_t _count = 0;
};

}  // namespace runner
