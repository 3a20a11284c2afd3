// Play attempts: the attempt clock of the one-second tick and the reward video
// that trades an ad attempt for a play attempt.

#include "game/GameManager.h"
#include "net/HubClient.h"
#include "screens/UIController.h"

namespace game {

engine::Task<void> GameManager::AttemptClockStep() {
  if (TimeForAttempts > 0) {
    TimeForAttempts -= 1000;
    co_return;
  }
  TimeForAttempts = co_await Hub().Invoke<std::int32_t>("GetTimeForAttempts", UserJson());
  Attempts = co_await Hub().Invoke<std::int32_t>("GetAttemps", UserJson());
}

void GameManager::ButtonPlayAdd() {
  if (videoRequestInFlight_) {
    return;  // a second tap while the first one waits for the server would spend two ad attempts
  }
  StartFlow(PlayAddFlow());
}

engine::Task<void> GameManager::PlayAddFlow() {
  videoRequestInFlight_ = true;
  try {
    AttemptsAdds = co_await Hub().Invoke<std::int32_t>("GetAdsAttemps", UserJson());
    if (AttemptsAdds <= 0) {
      UIController->OutOffAttemptsAdd();
    } else {
      UIController->CanvasWithVideoOn();
      UIController->PlayVideo();
      co_await Hub().Invoke<void>("ReduceAdsAttempt", UserJson());
    }
  } catch (...) {
    videoRequestInFlight_ = false;
    throw;  // ends the flow with its log line
  }
  videoRequestInFlight_ = false;
}

void GameManager::ButtonForCloseAdd() {
  if (closeVideoInFlight_) {
    return;  // one close, one extra attempt
  }
  StartFlow(CloseAddFlow());
}

engine::Task<void> GameManager::CloseAddFlow() {
  closeVideoInFlight_ = true;
  try {
    co_await Hub().Invoke<void>("AugmentAttempt", UserJson());
    Attempts = co_await Hub().Invoke<std::int32_t>("GetAttemps", UserJson());
  } catch (...) {
    // The canvas stays open with its close button: the player may press again.
    closeVideoInFlight_ = false;
    throw;
  }
  closeVideoInFlight_ = false;
  UIController->CheckForAttemts(AttemptsAdds, MaxAttemptsAdds, Attempts);
  UIController->CanvasWithVideoOff();
}

}  // namespace game
