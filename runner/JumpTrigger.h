#pragma once
// Plays "Jump" on its object's animator whenever any collider meets its object's
// trigger zone (no tag test).

#include "engine/Component.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace runner {

class JumpTrigger : public engine::Component {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Animator* animator = nullptr;
};

}  // namespace runner
