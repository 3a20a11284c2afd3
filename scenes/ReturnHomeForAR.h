#pragma once
// The AR view's return button: loads the Ravadevo scene again, at once.

#include "engine/Component.h"

namespace scenes {

class ReturnHomeForAR : public engine::Component {
 public:
  static constexpr int RavadevoSceneIndex = 1;
  void ReturnRavaDevo();
};

}  // namespace scenes
