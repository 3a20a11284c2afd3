/*
 * Takes the second bird's velocity from Stats at each update, so boosts reach FlyStep.
 */
#include "runner/AIMoveSecondBird.h"

#include "runner/Stats.h"

namespace runner {

void AIMoveSecondBird::Update(float deltaTime) {
  FlyStep(deltaTime, Stats::MovementVelocitySecondBird, SpeedAdded, Stats::RotateVelocitySecondBird);
}

}  // namespace runner
