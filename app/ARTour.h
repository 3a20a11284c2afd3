#pragma once
// A walk into the AR view by itself, through the taps a player makes (the Ravadevo's
// enter button, the welcome's OK, the AR button), then a report of what the tracker
// sees, line by line:
//   ar: the AR view
//   ar: searching
//   ar: found
//   ar: lost
//   ar: found again
// Each state counts once it has held for a moment (a panel's fade), and then is a
// moment for a screenshot: "ar-search", "ar-found", "ar-lost", "ar-again". The walk
// ends when the box is found again, or fails after a long time without progress.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/Vector2.h"

namespace engine {
class GameObject;
}

namespace app {

class ARTour {
 public:
  using Tapper = std::function<bool(engine::Vector2)>;
  static constexpr float kSettleSeconds = 0.6f;
  static constexpr float kGiveUpSeconds = 120.0f;

  ARTour(std::ostream& out, Tapper tap);

  // Once after every frame of the engine.
  void Frame();
  bool finished() const { return finished_; }
  bool succeeded() const { return finished_ && !failed_; }

  std::function<void(std::string_view moment)> onMoment;

 private:
  enum class Step { Enter, Welcome, OpenAR, Search, Found, Lost, FoundAgain };
  bool TapWhenReady(std::string_view control, float now);
  bool Held(bool state, float now);
  void Advance(Step next, const std::string& line, std::string_view moment, float now);

  std::ostream& out_;
  Tapper tap_;
  Step step_ = Step::Enter;
  float readySince_ = -1.0f;
  bool heldState_ = false;
  float heldSince_ = -1.0f;
  float lastProgressAt_ = 0.0f;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace app
