/*
 * Subscribes to the source animator's state entries in Awake and turns each one into at most one
 * trigger on the target.
 */
#include "screens/StateMirror.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"

namespace screens {

void StateMirror::Awake() {
  if (target == nullptr) {
    target = GetComponent<engine::Animator>();
  }
  if (source != nullptr) {
    // The lambda's own shared_ptr copy keeps the flag readable after this component is gone.
    source->stateEntered.Subscribe([this, alive = alive_](const std::string& state) {
      if (*alive) {
        OnSourceEntered(state);
      }
    });
  }
}

void StateMirror::OnDestroy() { *alive_ = false; }

void StateMirror::OnSourceEntered(const std::string& state) {
  if (target == nullptr) {
    return;
  }
  // First match wins: a later rule for the same state never fires.
  for (const Rule& rule : rules) {
    if (rule.state == state) {
      target->SetTrigger(rule.trigger);
      return;
    }
  }
  if (!otherwise.empty()) {
    target->SetTrigger(otherwise);
  }
}

}  // namespace screens
