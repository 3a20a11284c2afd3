#pragma once
// Plays "Jump" on its object's animator when a collider whose object is tagged
// "Jump" meets its trigger zone; other tags do nothing.

#include <string_view>

#include "engine/Component.h"

namespace engine {
class Collider;
}

namespace runner {

class ARjump : public engine::Component {
 public:
  static constexpr std::string_view JumpTag = "Jump";
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace runner
