#pragma once
// Marks its object to survive scene loads.

#include "engine/Component.h"

namespace scenes {

class DontDestroy : public engine::Component {
 public:
  void Awake() override;
};

}  // namespace scenes
