#pragma once
// The pieces scene 1 is built from, one builder per group: each places its objects,
// fills the controllers' fields it can and hands back its buttons in
// RavadevoButtons; BindRavadevo (RavadevoBindings.cpp) then binds every one of them
// to its operation. Used by the Ravadevo*.cpp files only.

#include <string_view>

#include "engine/Vector3.h"
#include "scenes/RavadevoScene.h"

namespace engine {
class Animator;
class Button;
class GameObject;
}  // namespace engine

namespace scenes {

// What the builders share while the scene is built.
struct RavadevoParts {
  RavadevoLayout out;
  engine::GameObject* scene1 = nullptr;
  engine::GameObject* scene2 = nullptr;
  engine::GameObject* scene3 = nullptr;
  engine::GameObject* world = nullptr;
  engine::GameObject* ravadevoCanvas = nullptr;
  engine::Animator* ravadevoPanel = nullptr;
  engine::Animator* startBack = nullptr;
  engine::Animator* camera = nullptr;
  engine::GameObject* gameCamera = nullptr;
  engine::GameObject* arCamera = nullptr;
  engine::GameObject* session = nullptr;
  engine::GameObject* questionPoint = nullptr;
  bool cameraTracking = false;  // a real camera's picture: the box itself is in it
};

struct RavadevoButtons {
  // The start group.
  engine::Button* enter = nullptr;
  engine::Button* startHome = nullptr;
  engine::Button* exit = nullptr;
  // The Ravadevo.
  engine::Button* back = nullptr;
  engine::Button* home = nullptr;
  engine::Button* ar = nullptr;
  engine::Button* race = nullptr;
  engine::Button* quiz = nullptr;
  engine::Button* wave = nullptr;
  engine::Button* ok = nullptr;
  // The AR group.
  engine::Button* arBack = nullptr;
  engine::Button* arReturn = nullptr;
  engine::Button* arHome = nullptr;
};

// A runner of a display: hidden until its points are reached; it hops when a bird
// tagged "Jump" brushes it. Its object stands at the runner's feet; the body's zone
// rises above them (RavadevoWorld.cpp).
engine::GameObject& RunnerFigure(engine::GameObject& parent, std::string_view name, engine::Vector3 feet,
                                 engine::Vector3 size);

// RavadevoWorld.cpp: the ground, the birds and their courses, the runners, the mascot.
void BuildRavadevoWorld(RavadevoParts& p);
// RavadevoCanvases.cpp
void BuildStartGroup(RavadevoParts& p, RavadevoButtons& buttons);
void BuildRavadevoCanvas(RavadevoParts& p, RavadevoButtons& buttons);
// RavadevoAR.cpp: the box seen through the camera, its runners and bird, the tracker's
// target and the AR interface.
void BuildAR(RavadevoParts& p, RavadevoButtons& buttons);

// RavadevoBindings.cpp: every button to its operation.
void BindRavadevo(const RavadevoParts& p, const RavadevoButtons& buttons);

}  // namespace scenes
