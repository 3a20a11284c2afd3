/*
 * Each frame handles the jump key first, then sets the shared velocity from the current waypoint
 * index and flies the step with it.
 */
#include "runner/JumpSecond.h"

#include <algorithm>

#include "engine/Rigidbody.h"
#include "runner/Stats.h"

namespace runner {

// Index 5 is listed and gives 3.0; index 4 is not and gives 0.45.
float JumpSecond::SegmentVelocity(std::int32_t index) {
  const bool fast = std::find(FastWayPoints.begin(), FastWayPoints.end(), index) != FastWayPoints.end();
  return fast ? FastVelocity : SlowVelocity;
}

// Looked up once here, so Jump has no effect before Start.
void JumpSecond::Start() { rb = GetComponent<engine::Rigidbody>(); }

void JumpSecond::Jump() {
  if (rb != nullptr) {
    rb->AddForce(JumpForce, engine::ForceMode::Force);
  }
}

void JumpSecond::Update(float deltaTime) {
  if (engine::Input::GetKeyDown(JumpKey)) {
    Jump();
  }
  Stats::MovementVelocitySecondBird = SegmentVelocity(_count);
  FlyStep(deltaTime, Stats::MovementVelocitySecondBird, SpeedAdded, Stats::RotateVelocitySecondBird);
}

}  // namespace runner
