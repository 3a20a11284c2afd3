/*
 * Start keeps the animator that OnTriggerEnter plays; until then, or without one, contacts do
 * nothing.
 */
#include "runner/JumpTrigger.h"

#include "engine/Animator.h"

namespace runner {

void JumpTrigger::Start() { animator = GetComponent<engine::Animator>(); }

void JumpTrigger::OnTriggerEnter(engine::Collider& /*other*/) {
  if (animator != nullptr) {
    animator->Play("Jump");
  }
}

}  // namespace runner
