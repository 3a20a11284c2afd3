#pragma once
// Moves the main camera between its two views as its animator says: the menu
// view in front of the idle runner (states "Home" and "ToHomeCamera") and the
// run view behind the runner (states "Run" and "MainCameraBlaBla"; the triggers
// "Menu" at a run's start and "Start" at its end lead to "Run"). The move eases
// over about a second; the renderer draws from wherever the camera stands.

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace engine {
class Animator;
}

namespace scenes {

class CameraRig : public engine::Component {
 public:
  // The menu view looks a little over the idle runner, so it stands in the gap between
  // the rating card and the play button.
  static constexpr engine::Vector3 MenuPosition{0.0f, 2.0f, 7.5f};
  static constexpr engine::Vector3 MenuLookAt{0.0f, 2.45f, 0.0f};
  // The run view stands high and far behind the runner, looking almost level: the
  // runner, its jumps and the coming track fill the lower half of the screen, under
  // the quiz.
  static constexpr engine::Vector3 RunPosition{0.0f, 4.3f, -9.5f};
  static constexpr engine::Vector3 RunLookAt{0.0f, 3.6f, 20.5f};
  static constexpr float EaseRate = 3.0f;  // fraction of the way per second
  static constexpr const char* HomeState = "Home";
  static constexpr const char* RunState = "Run";

  engine::Animator* animator = nullptr;  // the one on this object when not set

  void Awake() override;
  void Update(float deltaTime) override;
  // Whether the animator's state asks for the run view.
  bool WantsRunView() const;
  // Jumps to the view the state asks for.
  void Snap();
};

}  // namespace scenes
