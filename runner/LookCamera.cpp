/*
 * Turns mouse movement into local rotation while the button is held, and sets a fixed local
 * position while the key is held.
 */
#include "runner/LookCamera.h"

#include "engine/Mathf.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"

namespace runner {

void LookCamera::Start() {
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->constraints |= engine::RigidbodyConstraints::FreezeRotation;
  }
}

void LookCamera::Update(float /*deltaTime*/) {
  engine::Transform& self = transform();
  if (engine::Input::GetMouseButton(LookButton)) {
    const float yaw = self.localEulerAngles().y;
    const float h = engine::Input::GetAxis("Mouse X");
    // Tilt accumulates in rotY, not in angles read back from the transform, and the clamp stops it
    // short of straight up or down.
    rotY =
        engine::Mathf::Clamp(rotY + engine::Input::GetAxis("Mouse Y") * mouseSensitivityY, -MaxTilt, MaxTilt);
    // A rotY of 30 is written as a pitch of -30; roll is held at zero.
    self.SetLocalEulerAngles({-rotY, yaw + h * mouseSensitivityX, 0.0f});
  }
  if (engine::Input::GetKey(LiftKey)) {
    self.SetLocalPosition(LiftPosition);
  }
}

}  // namespace runner
