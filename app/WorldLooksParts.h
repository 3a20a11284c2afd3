#pragma once
// The pieces the looks of app/WorldLooks.h are made of, shared by its files:
// WorldLooks.cpp (which object looks like what), WorldLooksBird.cpp (the birds and the
// crash), WorldLooksTrack.cpp (the road, its gates and barriers, the AR view's box and
// floor) and WorldLooksScenery.cpp (the spruces, the house, the backdrop).

#include <string_view>

#include "app/WorldLooks.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/sdl/WorldView.h"

namespace app {

// A soft shadow on the ground under `above`.
void DrawShadow(engine::sdl::WorldView& view, engine::Vector3 above, float radius, float groundY);

namespace looks {

// The engine's names every part of the looks draws with.
using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using engine::sdl::Look;
using engine::sdl::WorldView;
using Layer = WorldView::Layer;

inline constexpr float kPi = engine::Mathf::PI;
inline constexpr float kGroundY = -0.35f;  // the grass; the road's top is at 0

inline engine::Color Lighter(engine::Color c, float t) {
  engine::Color l = engine::Color::Lerp(c, engine::Color::white(), t);
  l.a = c.a;
  return l;
}

// The birds (WorldLooksBird.cpp).
BirdPose RunnerPose(const engine::GameObject& runner);
void CrashScene(engine::sdl::WorldView& view, const engine::GameObject& runner);
engine::Color RunnerColour(std::string_view name);

// The track and the AR view's things (WorldLooksTrack.cpp).
void Tile(engine::sdl::WorldView& view, const engine::GameObject& tile);
void Barrier(engine::sdl::WorldView& view, const engine::GameObject& object);
void Gate(engine::sdl::WorldView& view, const engine::GameObject& zone, bool question);
void PizzaBox(engine::sdl::WorldView& view, const engine::GameObject& object);
void ShowcaseFloor(engine::sdl::WorldView& view, const engine::GameObject& ground);

// The scenery (WorldLooksScenery.cpp).
void Spruce(engine::sdl::WorldView& view, engine::Vector3 at, float size);
void House(engine::sdl::WorldView& view, engine::Vector3 at);

}  // namespace looks
}  // namespace app
