/*
 * Runs the refresh cooldown: StartCooldawn locks the button and loads the time, then Update counts
 * it down in the caption and unlocks. canRefresh is one flag for the whole class, set true again
 * by the registered reset.
 */
#include "screens/RefreshButton.h"

#include <string>

#include "engine/Button.h"
#include "engine/ClassLevelState.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "screens/NumberText.h"
#include "screens/UIControllerParts.h"

namespace screens {

bool RefreshButton::canRefresh = true;

void RefreshButton::ResetClassState() { canRefresh = true; }

namespace {
const engine::ClassLevelState::Registration kRefreshButtonFreshLaunch{&RefreshButton::ResetClassState};
}

engine::Button* RefreshButton::Target() {
  if (button == nullptr) {
    button = GetComponent<engine::Button>();
  }
  return button;
}

void RefreshButton::StartCooldawn() {
  if (auto* b = Target()) {
    b->interactable = false;
  }
  canRefresh = false;
  time = CooldownSeconds;
}

void RefreshButton::Update(float deltaTime) {
  if (!canRefresh) {
    time -= deltaTime;
    std::string caption = "Обновить(";
    // 4.9 shows as 4; a last step below zero is overwritten by the plain caption in the same
    // frame.
    AppendInt(caption, static_cast<long long>(time));  // cut toward zero
    caption += ')';
    parts::Write(Timer, caption);
  }
  if (time <= 0.0f) {
    canRefresh = true;
    if (auto* b = Target()) {
      b->interactable = enabled();
    }
    parts::Write(Timer, "Обновить");
  }
}

}  // namespace screens
