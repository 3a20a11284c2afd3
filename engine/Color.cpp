/*
 * Converts colours between float channels and hex text, and compares, blends and prints them.
 * Writing hex and testing equality share one rounding to 0-255 steps, so colours that compare
 * equal also give the same hex text. Parsing reports bad text with nullopt.
 */
#include "engine/Color.h"

#include <cmath>
#include <cstdio>

#include "engine/Mathf.h"

namespace engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Byte(float channel) { return static_cast<int>(std::lround(Mathf::Clamp01(channel) * 255.0f)); }

}  // namespace

std::optional<Color> Color::FromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') {
    hex.remove_prefix(1);
  }
  if (hex.size() != 6 && hex.size() != 8) {
    return std::nullopt;
  }
  // Alpha starts at 255, so six digits, which fill three entries, give an opaque colour.
  int bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size() / 2; ++i) {
    const int hi = HexDigit(hex[2 * i]);
    const int lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      return std::nullopt;
    }
    bytes[i] = hi * 16 + lo;
  }
  return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Color::ToHex() const {
  // Exactly fits '#', eight digits and the terminating null.
  char buffer[10];
  if (Byte(a) == 255) {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", Byte(r), Byte(g), Byte(b));
  } else {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", Byte(r), Byte(g), Byte(b), Byte(a));
  }
  return buffer;
}

Color Color::Lerp(Color a, Color b, float t) {
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::operator==(const Color& o) const {
  return Byte(r) == Byte(o.r) && Byte(g) == Byte(o.g) && Byte(b) == Byte(o.b) && Byte(a) == Byte(o.a);
}

std::ostream& operator<<(std::ostream& out, const Color& c) {
  return out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
