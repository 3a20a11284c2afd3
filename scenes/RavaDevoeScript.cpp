/*
 * Turns the saved score into the displayed number, the progress bar's state and the visible
 * runners.
 */
#include "scenes/RavaDevoeScript.h"

#include <string>

#include "engine/Animator.h"
#include "engine/Prefs.h"
#include "engine/Text.h"

namespace scenes {

std::string_view RavaDevoeScript::ProgressStateFor(int points) {
  // The highest threshold is tested first, because points that reach RedFrom pass the lower tests
  // too.
  if (points >= RedFrom) return "From400to600";
  if (points >= YellowFrom) return "From200to400";
  if (points >= BlueFrom) return "From100to200";
  if (points >= GreenFrom) return "From0to100";
  return {};
}

void RavaDevoeScript::Check() {
  _gamersRating = engine::Prefs::GetInt("allScore");
  if (GamersRatingPanel != nullptr) {
    GamersRatingPanel->text = std::to_string(_gamersRating);
  }
  // An empty state plays nothing, so the bar keeps the state it had.
  if (const std::string_view state = ProgressStateFor(_gamersRating);
      !state.empty() && ProgressBarAnimator != nullptr) {
    ProgressBarAnimator->Play(state);
  }
  ShowRunnersFor(_gamersRating);
}

}  // namespace scenes
