/*
 * Keeps the enabled flag in step with Lifecycle, and on destruction ends the component's routines
 * and flows before unregistering it.
 */
#include "engine/Component.h"

#include "engine/Lifecycle.h"

namespace engine {

Component::~Component() {
  // Normally ended by the engine already; these are no-ops then.
  Routines::StopAll(*this);
  Routines::Sweep();
  Flows::DestroyAll(*this);
  Lifecycle::Unregister(*this);
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) {
    return;
  }
  enabled_ = enabled;
  // Before the component is attached there is no object, so just the flag changes.
  if (gameObject_ != nullptr) {
    Lifecycle::EnabledChanged(*this);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

}  // namespace engine
