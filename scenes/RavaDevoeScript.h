#pragma once
// The Ravadevo display: the player's accumulated points ("allScore"), the progress
// bar's state for them, and the runners they unlock.

#include <string_view>

#include "scenes/RunnerDisplay.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace scenes {

class RavaDevoeScript : public RunnerDisplay {
 public:
  engine::Animator* ProgressBarAnimator = nullptr;
  engine::Text* GamersRatingPanel = nullptr;  // shows the points

  // The progress bar's state for the points; empty below 100.
  static std::string_view ProgressStateFor(int points);

  // Reads "allScore", writes it, plays the progress state and shows the runners.
  void Check();
};

}  // namespace scenes
