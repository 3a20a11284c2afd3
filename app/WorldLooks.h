#pragma once
// What the game's scene objects look like in the window: the runner bird with its
// riding, jumping and crash states, the idle bird of the menu, the track tiles with
// their gates and barriers, the house, the spruces, the drifting decor and the
// waypoint birds; the grass and hills behind everything.

#include "engine/Color.h"
#include "engine/Vector3.h"
#include "engine/sdl/FrameRenderer.h"

namespace app {

struct BirdPose {
  engine::Vector3 position;
  engine::Vector3 forward{0, 0, 1};  // facing, across `up`
  engine::Vector3 up{0, 1, 0};       // the ground's up (a tilted box in the AR view tilts it)
  float scale = 1.0f;
  engine::Color body = engine::Color::FromBytes(255, 184, 40);
  float bob = 0.0f;       // up and down while riding, world units
  float wingLift = 0.0f;  // -1..1
  float lean = 0.0f;      // sideways tilt of the head, world units
  float squash = 0.0f;    // 0..1, a crash flattens the bird
  bool board = true;      // riding its board
  bool flying = false;    // a bird in the air: wings spread, no board
  bool dazed = false;     // stars over its head
  float time = 0.0f;
  float groundY = 0.0f;  // where its shadow falls (a flying bird's falls on the grass)
};

// Draws a bird from round shapes.
void DrawBird(engine::sdl::WorldView& view, const BirdPose& pose);

// The look function for the window.
engine::sdl::Look LookOf(const engine::GameObject& object, engine::sdl::WorldView& view);
// The grass, the hills and the sky's far things, drawn before the scene.
void DrawBackdrop(engine::sdl::WorldView& view);

}  // namespace app
