/*
 * Sorts a label's anchor into left, right or, when neither test holds, centre, and turns engine
 * colours into SDL's.
 */
#pragma once
// What TextRenderer.cpp and TextRendererLayout.cpp share: private to them.

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/Color.h"
#include "engine/Text.h"

namespace engine::sdl::textlayout {

inline bool IsHorizontalLeft(TextAnchor a) {
  return a == TextAnchor::UpperLeft || a == TextAnchor::MiddleLeft || a == TextAnchor::LowerLeft;
}
inline bool IsHorizontalRight(TextAnchor a) {
  return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight;
}
inline SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}

}  // namespace engine::sdl::textlayout
