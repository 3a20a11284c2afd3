/*
 * Looks the animator up at each tagged contact instead of keeping it; an object without one
 * ignores the contact.
 */
#include "runner/ARjump.h"

#include "engine/Animator.h"
#include "engine/Collider.h"

namespace runner {

void ARjump::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag(JumpTag)) {
    return;
  }
  if (auto* animator = GetComponent<engine::Animator>()) {
    animator->Play("Jump");
  }
}

}  // namespace runner
