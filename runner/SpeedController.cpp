/*
 * Writes the one track speed that the tiles read in each fixed step, and ties its stop to Run's
 * Death event while enabled.
 */
#include "runner/SpeedController.h"

#include "runner/Run.h"
#include "shared/Statistic.h"

namespace runner {

void SpeedController::OnEnable() {
  // 0 means not subscribed, so a repeated enable adds no second handler.
  if (death_ == 0) death_ = Run::SubscribeDeath([this] { ZeroSpeed(); });
}

void SpeedController::OnDisable() {
  // The handler captures this, so it must not outlive the enabled component.
  if (death_ != 0) {
    Run::UnsubscribeDeath(death_);
    death_ = 0;
  }
}

void SpeedController::ZeroSpeed() { shared::Statistic::Speed = Stopped; }

void SpeedController::ImprovedSpeed() { shared::Statistic::Speed = Improved; }

void SpeedController::StandartSpeed() { shared::Statistic::Speed = Standart; }

void SpeedController::SetSpeed(float speed) { shared::Statistic::Speed = speed; }

}  // namespace runner
