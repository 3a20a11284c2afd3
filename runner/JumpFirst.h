#pragma once
// The first bird's jumping follower: it flies fast over the jump sections of its
// course and writes its segment velocity into Stats every frame.

#include <array>
#include <cstdint>

#include "runner/WaypointFollower.h"

namespace runner {

class JumpFirst : public WaypointFollower {
 public:
  // Waypoint indices toward which the bird runs fast: the jumps, a pair of waypoints each.
  static constexpr std::array<std::int32_t, 14> FastWayPoints{2,  3,  8,  9,  14, 15, 21,
                                                              22, 25, 26, 31, 32, 37, 38};
  static constexpr float FastVelocity = 3.0f;
  static constexpr float SlowVelocity = 0.45f;
  static constexpr float SpeedAdded = 0.5f;

  // The velocity of the segment toward waypoint `index`.
  static float SegmentVelocity(std::int32_t index);

  void Update(float deltaTime) override;
};

}  // namespace runner
