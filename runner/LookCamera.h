#pragma once
// A free-look camera for looking around a scene: drag with the right mouse button
// held to turn and tilt; hold U to lift the camera to (0, 3500, 0).

#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Vector3.h"

namespace runner {

class LookCamera : public engine::Component {
 public:
  float mouseSensitivityX = 5.0f;  // degrees of turn per unit of "Mouse X"
  float mouseSensitivityY = 5.0f;  // degrees of tilt per unit of "Mouse Y"

  static constexpr float MaxTilt = 89.5f;
  static constexpr int LookButton = 1;  // the right mouse button
  static constexpr engine::Key LiftKey = engine::Key::U;
  static constexpr engine::Vector3 LiftPosition{0.0f, 3500.0f, 0.0f};

  // The accumulated tilt, degrees, within -MaxTilt .. MaxTilt.
  float tilt() const { return rotY; }

  // Physics never turns the camera: a rigid body on it gets its rotation frozen.
  void Start() override;
  void Update(float deltaTime) override;

 private:
  float rotY = 0.0f;
};

}  // namespace runner
