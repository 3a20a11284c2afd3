/*
 * Holds the birds' speeds and the ready flag as one class-level set. The definitions and Reset use
 * the same starting values, so a new field needs its value in both places to come back after a
 * reset.
 */
#include "runner/Stats.h"

#include "engine/ClassLevelState.h"

namespace runner {

float Stats::MovementVelocityFirstBird = InitialMovementVelocityFirstBird;
float Stats::RotateVelocityFirstBird = InitialRotateVelocity;
float Stats::MovementVelocitySecondBird = InitialMovementVelocitySecondBird;
float Stats::RotateVelocitySecondBird = InitialRotateVelocity;
bool Stats::isReady = true;

void Stats::Reset() {
  MovementVelocityFirstBird = InitialMovementVelocityFirstBird;
  RotateVelocityFirstBird = InitialRotateVelocity;
  MovementVelocitySecondBird = InitialMovementVelocitySecondBird;
  RotateVelocitySecondBird = InitialRotateVelocity;
  isReady = true;
}

namespace {
const engine::ClassLevelState::Registration kStatsFreshLaunch{&Stats::Reset};
}

}  // namespace runner
