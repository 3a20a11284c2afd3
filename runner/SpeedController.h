#pragma once
// Sets the shared track speed. While enabled it stops the track when the
// runner crashes; the other operations are for controls and animation events.

#include "engine/Component.h"
#include "engine/Event.h"

namespace runner {

class SpeedController : public engine::Component {
 public:
  static constexpr float Stopped = 0.0f;
  static constexpr float Standart = 3.0f;
  static constexpr float Improved = 9.0f;

  void OnEnable() override;
  void OnDisable() override;

  void ZeroSpeed();
  void ImprovedSpeed();
  void StandartSpeed();
  void SetSpeed(float speed);

 private:
  engine::Subscription death_ = 0;
};

}  // namespace runner
