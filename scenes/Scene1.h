#pragma once
// The instruction screen before the Ravadevo: the instruction panel in place of the
// start panel, then the loading screen while scene 1 loads.

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace scenes {

class Scene1 : public engine::Component {
 public:
  static constexpr int RavadevoSceneIndex = 1;

  engine::GameObject* Instruct = nullptr;
  engine::GameObject* StartP = nullptr;
  engine::GameObject* LoadScreen = nullptr;

  void InstructPanel();
  // Loads the Ravadevo scene at once.
  void Scene2();
};

}  // namespace scenes
