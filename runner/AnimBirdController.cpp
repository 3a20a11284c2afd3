/*
 * Each public operation passes its own name as the trigger to Fire, the one place that tests
 * ZumiBird, so without an animator none of them does anything.
 */
#include "runner/AnimBirdController.h"

#include "engine/Animator.h"

namespace runner {

// The strings must match the animator's trigger names. Nothing here pairs an On with its Off.
void AnimBirdController::Fire(const char* trigger) {
  if (ZumiBird != nullptr) {
    ZumiBird->SetTrigger(trigger);
  }
}

void AnimBirdController::PeaceOn() { Fire("PeaceOn"); }
void AnimBirdController::PeaceOff() { Fire("PeaceOff"); }
void AnimBirdController::DriveOn() { Fire("DriveOn"); }
void AnimBirdController::DriveOff() { Fire("DriveOff"); }
void AnimBirdController::JumpOn() { Fire("JumpOn"); }
void AnimBirdController::JumpOff() { Fire("JumpOff"); }
void AnimBirdController::CrashOn() { Fire("CrashOn"); }
void AnimBirdController::CrashOff() { Fire("CrashOff"); }
void AnimBirdController::TurnOn() { Fire("TurnOn"); }
void AnimBirdController::TurnOff() { Fire("TurnOff"); }

}  // namespace runner
