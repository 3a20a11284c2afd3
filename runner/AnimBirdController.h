#pragma once
// The bird model's animation panel: one trigger per operation, bound to controls and
// animation events of the scene.

#include "engine/Component.h"

namespace engine {
class Animator;
}

namespace runner {

class AnimBirdController : public engine::Component {
 public:
  engine::Animator* ZumiBird = nullptr;

  void PeaceOn();
  void PeaceOff();
  void DriveOn();
  void DriveOff();
  void JumpOn();
  void JumpOff();
  void CrashOn();
  void CrashOff();
  void TurnOn();
  void TurnOff();

 private:
  void Fire(const char* trigger);
};

}  // namespace runner
