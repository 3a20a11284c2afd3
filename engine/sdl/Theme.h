/*
 * Gives the interface its fixed palette and a few pure helpers that derive shades from it or from
 * a widget's own colour. Apart from WithAlpha the helpers keep the alpha they are given, so a fade
 * survives them.
 */
#pragma once
// The look of the game's interface where a widget brings no colour of its own.

#include "engine/Color.h"

namespace engine::sdl::theme {

inline constexpr Color Accent = Color::FromBytes(255, 122, 26);  // the brand orange
inline constexpr Color AccentDark = Color::FromBytes(214, 78, 12);
inline constexpr Color Ink = Color::FromBytes(38, 34, 48);
inline constexpr Color Paper = Color::FromBytes(255, 255, 255);
inline constexpr Color Muted = Color::FromBytes(150, 146, 160);
inline constexpr Color Border = Color::FromBytes(205, 200, 214);
inline constexpr Color Shadow = Color::FromBytes(20, 10, 40, 70);
inline constexpr Color Good = Color::FromBytes(46, 196, 110);
inline constexpr Color Warn = Color::FromBytes(250, 196, 40);
inline constexpr Color Bad = Color::FromBytes(235, 64, 64);
inline constexpr Color Letterbox = Color::FromBytes(24, 20, 34);

// Does not clamp: a k above 1 can push a channel past 1.
inline Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color Lighter(Color c, float t) {
  Color l = Color::Lerp(c, Color::white(), t);
  // The blend may have moved alpha as well, so the original is put back.
  l.a = c.a;
  return l;
}
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Grey(Color c) {
  // The weights add up to 1, so a grey stays the same grey.
  const float y = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
  return {y, y, y, c.a};
}

}  // namespace engine::sdl::theme
