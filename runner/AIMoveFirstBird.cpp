/*
 * Reads the shared velocity anew each frame and passes it to the inherited FlyStep.
 */
#include "runner/AIMoveFirstBird.h"

#include "runner/Stats.h"

namespace runner {

void AIMoveFirstBird::Update(float deltaTime) {
  FlyStep(deltaTime, Stats::MovementVelocityFirstBird, SpeedAdded, Stats::RotateVelocityFirstBird);
}

}  // namespace runner
