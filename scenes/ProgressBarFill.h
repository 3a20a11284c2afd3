#pragma once
// The look of the Ravadevo's progress bar: the bar's image fills toward the band
// its animator's state names ("From0to100" ... "From400to600"), over the state's time.

#include <string_view>

#include "engine/Component.h"

namespace engine {
class Animator;
class Image;
}  // namespace engine

namespace scenes {

class ProgressBarFill : public engine::Component {
 public:
  engine::Animator* animator = nullptr;  // the one on this object when not set
  engine::Image* bar = nullptr;          // the one on this object when not set

  // The fill a state runs from and to; both 0 for any other state.
  struct Span {
    float from = 0.0f;
    float to = 0.0f;
  };
  static Span SpanOf(std::string_view state);

  void Awake() override;
  void Update(float deltaTime) override;
};

}  // namespace scenes
