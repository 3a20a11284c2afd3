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
  static constexpr engine::Vector3 MenuPosition{0.0f, 2.2f, 7.5f};
  static constexpr engine::Vector3 MenuLookAt{0.0f, 1.0f, 0.0f};
  static constexpr engine::Vector3 RunPosition{0.0f, 4.0f, -8.0f};
  static constexpr engine::Vector3 RunLookAt{0.0f, 1.0f, 12.0f};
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
