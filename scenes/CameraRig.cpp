/*
 * Places the camera by the animator's state, which is read afresh each time. Awake snaps straight
 * to the view, so the first picture shows no glide; Update then closes part of the remaining gap
 * each frame, fast at first and slower near the end.
 */
#include "scenes/CameraRig.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"

namespace scenes {
namespace {

engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

void CameraRig::Awake() {
  if (animator == nullptr) {
    animator = GetComponent<engine::Animator>();
  }
  Snap();
}

// Without an animator, or in any state not named here, the menu view applies.
bool CameraRig::WantsRunView() const {
  return animator != nullptr && (animator->IsInState(RunState) || animator->IsInState("MainCameraBlaBla"));
}

void CameraRig::Snap() {
  const bool run = WantsRunView();
  const engine::Vector3 position = run ? RunPosition : MenuPosition;
  const engine::Vector3 target = run ? RunLookAt : MenuLookAt;
  transform().SetPosition(position);
  transform().SetRotation(engine::Quaternion::LookRotation(target - position));
}

void CameraRig::Update(float deltaTime) {
  const bool run = WantsRunView();
  const engine::Vector3 position = run ? RunPosition : MenuPosition;
  const engine::Vector3 target = run ? RunLookAt : MenuLookAt;
  // A 0.1 s frame covers 0.3 of the gap; from a third of a second on, the clamp lands on the view
  // instead of overshooting.
  const float t = std::clamp(deltaTime * EaseRate, 0.0f, 1.0f);
  transform().SetPosition(Lerp(transform().position(), position, t));
  const engine::Quaternion wanted = engine::Quaternion::LookRotation(target - position);
  transform().SetRotation(engine::Quaternion::Slerp(transform().rotation(), wanted, t));
}

}  // namespace scenes
