#pragma once
// The second bird's jumping follower: fast over its own jump sections, and a manual
// jump, a push straight up on its rigid body, when the key K goes down.

#include <array>
#include <cstdint>

#include "engine/Input.h"
#include "engine/Vector3.h"
#include "runner/WaypointFollower.h"

namespace engine {
class Rigidbody;
}

namespace runner {

class JumpSecond : public WaypointFollower {
 public:
  static constexpr std::array<std::int32_t, 14> FastWayPoints{2,  3,  5,  6,  9,  10, 14,
                                                              15, 17, 18, 21, 22, 26, 27};
  static constexpr float FastVelocity = 3.0f;
  static constexpr float SlowVelocity = 0.45f;
  static constexpr float SpeedAdded = 0.26f;
  static constexpr engine::Key JumpKey = engine::Key::K;
  // (0, 2, 0) x 180: a plain force acting during one physics step.
  static constexpr engine::Vector3 JumpForce{0.0f, 2.0f * 180.0f, 0.0f};

  static float SegmentVelocity(std::int32_t index);

  // Pushes the rigid body up; nothing without one.
  void Jump();

  void Start() override;
  void Update(float deltaTime) override;

  engine::Rigidbody* rigidbody() const { return rb; }

 private:
  engine::Rigidbody* rb = nullptr;
};

}  // namespace runner
