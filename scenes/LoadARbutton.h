#pragma once
// The switch between the game view and the AR view. The AR package's object is on
// from the scene's creation for one second, then off until the AR view is chosen.

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

namespace scenes {

class LoadARbutton : public engine::Component {
 public:
  static constexpr float TrackingWarmUpSeconds = 1.0f;

  engine::GameObject* AR_Camera = nullptr;
  engine::GameObject* Game_Camera = nullptr;
  engine::GameObject* Canvases = nullptr;
  engine::GameObject* OtherCanvases = nullptr;
  engine::GameObject* ARTracking = nullptr;  // the AR package's scene object
  engine::GameObject* game = nullptr;

  void AR();
  void Game();

  void Awake() override;
  void Start() override;
  engine::Routine VirubatARTracking();
};

}  // namespace scenes
