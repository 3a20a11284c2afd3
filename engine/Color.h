#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace engine {

// An RGBA colour, each channel a fraction from 0 to 1.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // From 0-255 channel steps.
  static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // "#RRGGBB" or "#RRGGBBAA" (the '#' optional); nullopt for anything else.
  static std::optional<Color> FromHex(std::string_view hex);
  // "#RRGGBB", or "#RRGGBBAA" when not opaque.
  std::string ToHex() const;

  static Color Lerp(Color a, Color b, float t);
  // Equal to the nearest 0-255 step.
  bool operator==(const Color& o) const;
};

std::ostream& operator<<(std::ostream& out, const Color& c);

}  // namespace engine
