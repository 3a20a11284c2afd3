/*
 * Paints the interface's icons from polygons, discs, arcs and rounded boxes. PaintIcon wraps the
 * painter, the target area and the tint in a Pen, then picks the branch for the name; shapes are
 * painted back to front, later ones covering earlier ones. Coordinates in the branches are
 * fractions of the icon's radius, and Pen turns them into pixels. IsIcon answers from a name list
 * of its own, which has to be kept in step with the branches.
 */
#include "engine/sdl/Icons.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/sdl/Painter.h"
#include "engine/sdl/Theme.h"

namespace engine::sdl {
namespace {

constexpr float kIconPi = 3.14159265358979f;

// One icon's drawing: a centre, a radius (half the smaller side) and the tint.
struct Pen {
  // Borrowed for the length of one PaintIcon call.
  Painter& p;
  Vector2 c;
  float r;
  Color tint;

  // Multiplies channel by channel, so a white opaque tint leaves the icon's own colours alone, and
  // a tint with alpha 0.5 halves the opacity of each shape.
  Color Of(Color own) const { return {own.r * tint.r, own.g * tint.g, own.b * tint.b, own.a * tint.a}; }
  // Maps the icon's square, -1 to 1 with y pointing down, to the screen. In a 40 x 20 area centred
  // on (120, 60) the radius is 10, so At(0.5, -1) is (125, 50).
  Vector2 At(float x, float y) const { return {c.x + x * r, c.y + y * r}; }
  void Line(float x0, float y0, float x1, float y1, float width, Color color) const {
    p.Line(At(x0, y0), At(x1, y1), width * r, Of(color));
    // Round the ends so joined strokes meet without notches.
    p.FillEllipse(At(x0, y0), width * r * 0.5f, width * r * 0.5f, Of(color));
    p.FillEllipse(At(x1, y1), width * r * 0.5f, width * r * 0.5f, Of(color));
  }
  void Disc(float x, float y, float radius, Color color) const {
    p.FillEllipse(At(x, y), radius * r, radius * r, Of(color));
  }
  // A ring segment from angle `from` to `to` (radians, 0 to the right, clockwise on screen).
  void Arc(float x, float y, float radius, float from, float to, float width, Color color) const {
    // About one step for every two pixels of arc length, within limits. A full circle of radius
    // 0.82 in an icon of radius 20 would get 51 steps and is held to 48; a quarter turn of radius
    // 0.42 would get 6 and is raised to 8.
    const int steps = std::clamp(static_cast<int>(std::abs(to - from) * radius * r * 0.5f), 8, 48);
    // The stroke straddles the radius: 0.26 with a width of 0.12 covers 0.20 to 0.32.
    const float inner = (radius - width * 0.5f) * r;
    const float outer = (radius + width * 0.5f) * r;
    const Vector2 o = At(x, y);
    for (int i = 0; i < steps; ++i) {
      // Both angles come from the same formula, so the end of one piece is the start of the next
      // and no gap opens between them.
      const float a0 = from + (to - from) * static_cast<float>(i) / steps;
      const float a1 = from + (to - from) * static_cast<float>(i + 1) / steps;
      // Along the outer edge and back along the inner one, so the outline does not cross itself.
      const Vector2 quad[4] = {{o.x + std::cos(a0) * outer, o.y + std::sin(a0) * outer},
                               {o.x + std::cos(a1) * outer, o.y + std::sin(a1) * outer},
                               {o.x + std::cos(a1) * inner, o.y + std::sin(a1) * inner},
                               {o.x + std::cos(a0) * inner, o.y + std::sin(a0) * inner}};
      p.FillPolygon(quad, Of(color));
    }
  }
  void Polygon(std::initializer_list<Vector2> unit, Color color) const {
    std::array<Vector2, 12> points{};
    std::size_t n = 0;
    for (const Vector2 u : unit) {
      // Corners beyond the twelfth are dropped without notice; the shapes here have three or four.
      if (n < points.size()) points[n++] = At(u.x, u.y);
    }
    p.FillPolygon(std::span<const Vector2>(points.data(), n), Of(color));
  }
  // Here x and y are the top left corner, not the centre, and a width of 2 spans the whole icon.
  void Box(float x, float y, float w, float h, float round, Color color) const {
    p.FillRoundedRect({c.x + x * r, c.y + y * r, w * r, h * r}, round * r, Of(color));
  }
};

// Ten rim points 36 degrees apart, starting straight up at -90 degrees and alternating between the
// outer radius and 0.45 of it: 0.98 outside gives 0.441 inside.
void Star(const Pen& pen, float x, float y, float outer, Color color) {
  Vector2 points[12];
  points[0] = pen.At(x, y);
  for (int i = 0; i < 10; ++i) {
    const float radius = (i % 2 == 0) ? outer : outer * 0.45f;
    const float a = -kIconPi / 2 + i * kIconPi / 5;
    points[1 + i] = pen.At(x + std::cos(a) * radius, y + std::sin(a) * radius);
  }
  // With the centre first and the first rim point repeated last, a fan from the first point goes
  // all the way round; that makes 1 + 10 + 1 = 12 points.
  points[11] = points[1];
  pen.p.FillPolygon(points, pen.Of(color));
}

// Shared by both sound icons. It stays left of the centre, which leaves the right half to the
// waves or the cross; the box and the cone overlap by 0.04 so no seam shows.
void Speaker(const Pen& pen, Color ink) {
  pen.Box(-0.78f, -0.28f, 0.36f, 0.56f, 0.06f, ink);
  pen.Polygon({{-0.46f, -0.28f}, {-0.02f, -0.7f}, {-0.02f, 0.7f}, {-0.46f, 0.28f}}, ink);
}

// White takes on the tint unchanged, so shapes in this colour appear in the image's own colour.
constexpr Color kInk = Color::FromBytes(255, 255, 255);

}  // namespace

bool IsIcon(std::string_view s) {
  // The size is the number of names: adding one means raising it here and adding a branch to
  // PaintIcon.
  static constexpr std::array<std::string_view, 22> kNames = {
      "Star",     "Tprophy",  "Trophy", "Attention", "Attempts",  "Score", "Pizza", "SoundOn",
      "SoundOff", "Language", "Info",   "Rating",    "Showcase",  "AR",    "Menu",  "Close",
      "Play",     "Check",    "Edit",   "Update",    "Reconnect", "Help"};
  return std::find(kNames.begin(), kNames.end(), s) != kNames.end();
}

bool PaintIcon(Painter& painter, std::string_view sprite, const Rect& area, Color tint) {
  // The smaller side sets the radius, so an icon keeps its proportions in an oblong area.
  const Pen pen{painter, area.center(), std::min(area.width, area.height) * 0.5f, tint};
  const float w = 0.16f;  // stroke width of the line icons
  if (sprite == "Star") {
    Star(pen, 0, 0.06f, 0.98f, theme::Warn);
    Star(pen, 0, 0.06f, 0.6f, theme::Lighter(theme::Warn, 0.45f));
  } else if (sprite == "Tprophy" || sprite == "Trophy") {
    const Color gold = Color::FromBytes(246, 186, 36);
    const Color deep = Color::FromBytes(206, 140, 20);
    // From 90 to 270 degrees by way of 180, so this handle bulges to the left; the other goes from
    // -90 to 90 and bulges to the right.
    pen.Arc(-0.62f, -0.45f, 0.26f, kIconPi * 0.5f, kIconPi * 1.5f, 0.12f, deep);
    pen.Arc(0.62f, -0.45f, 0.26f, -kIconPi * 0.5f, kIconPi * 0.5f, 0.12f, deep);
    pen.Polygon({{-0.62f, -0.8f}, {0.62f, -0.8f}, {0.3f, 0.15f}, {-0.3f, 0.15f}}, gold);
    pen.Box(-0.1f, 0.1f, 0.2f, 0.45f, 0.0f, deep);
    pen.Box(-0.5f, 0.55f, 1.0f, 0.3f, 0.08f, gold);
  } else if (sprite == "Attention") {
    pen.Polygon({{0, -0.9f}, {0.95f, 0.8f}, {-0.95f, 0.8f}}, theme::Bad);
    pen.Box(-0.09f, -0.4f, 0.18f, 0.75f, 0.08f, theme::Paper);
    pen.Disc(0, 0.55f, 0.11f, theme::Paper);
  } else if (sprite == "Attempts") {
    // A heart: one attempt is one life of the runner.
    const Color red = Color::FromBytes(240, 72, 86);
    // Two discs make the lobes and a triangle the point; the small paler disc comes last as a
    // highlight.
    pen.Disc(-0.4f, -0.3f, 0.45f, red);
    pen.Disc(0.4f, -0.3f, 0.45f, red);
    pen.Polygon({{-0.82f, -0.12f}, {0.82f, -0.12f}, {0, 0.85f}}, red);
    pen.Disc(-0.45f, -0.42f, 0.14f, Color::FromBytes(255, 170, 176));
  } else if (sprite == "Score") {
    // A coin with a star: points.
    pen.Disc(0, 0, 0.95f, Color::FromBytes(206, 140, 20));
    pen.Disc(0, 0, 0.8f, Color::FromBytes(246, 186, 36));
    Star(pen, 0, 0.04f, 0.55f, Color::FromBytes(255, 240, 190));
  } else if (sprite == "Pizza") {
    pen.Polygon({{-0.85f, -0.7f}, {0.85f, -0.7f}, {0, 0.9f}}, Color::FromBytes(250, 200, 70));
    pen.Box(-0.92f, -0.9f, 1.84f, 0.3f, 0.14f, Color::FromBytes(196, 120, 50));
    pen.Disc(-0.25f, -0.3f, 0.14f, Color::FromBytes(214, 60, 48));
    pen.Disc(0.28f, -0.25f, 0.13f, Color::FromBytes(214, 60, 48));
    pen.Disc(0.02f, 0.25f, 0.12f, Color::FromBytes(214, 60, 48));
  } else if (sprite == "SoundOn") {
    Speaker(pen, kInk);
    // Two waves around the icon's centre, each from 45 degrees above to 45 degrees below the
    // horizontal.
    pen.Arc(0.0f, 0.0f, 0.42f, -kIconPi / 4, kIconPi / 4, w, kInk);
    pen.Arc(0.0f, 0.0f, 0.78f, -kIconPi / 4, kIconPi / 4, w, kInk);
  } else if (sprite == "SoundOff") {
    Speaker(pen, kInk);
    pen.Line(0.25f, -0.35f, 0.85f, 0.35f, w, kInk);
    pen.Line(0.25f, 0.35f, 0.85f, -0.35f, w, kInk);
  } else if (sprite == "Language") {
    // A globe: its outline, a meridian and two parallels.
    pen.Arc(0, 0, 0.82f, 0, 2 * kIconPi, w, kInk);
    pen.Arc(0, 0, 0.82f, 0, 0, w, kInk);
    for (int i = 0; i < 24; ++i) {
      const float a0 = 2 * kIconPi * i / 24.0f;
      const float a1 = 2 * kIconPi * (i + 1) / 24.0f;
      // Arc draws only circles, so the meridian, an ellipse of 0.36 by 0.82, is made of 24
      // straight pieces. They go to the painter directly, without Pen's round ends, so the width
      // has to be scaled and the tint applied here.
      pen.p.Line(pen.At(std::cos(a0) * 0.36f, std::sin(a0) * 0.82f),
                 pen.At(std::cos(a1) * 0.36f, std::sin(a1) * 0.82f), w * pen.r, pen.Of(kInk));
    }
    pen.p.Line(pen.At(-0.82f, 0), pen.At(0.82f, 0), w * pen.r, pen.Of(kInk));
    // At a height of 0.42 the circle of radius 0.82 is about 0.70 wide to each side, so ends at
    // 0.68 vanish in the outline's stroke.
    pen.p.Line(pen.At(-0.68f, -0.42f), pen.At(0.68f, -0.42f), w * 0.8f * pen.r, pen.Of(kInk));
    pen.p.Line(pen.At(-0.68f, 0.42f), pen.At(0.68f, 0.42f), w * 0.8f * pen.r, pen.Of(kInk));
  } else if (sprite == "Info") {
    pen.Arc(0, 0, 0.82f, 0, 2 * kIconPi, w, kInk);
    pen.Disc(0, -0.4f, 0.12f, kInk);
    pen.Box(-0.09f, -0.16f, 0.18f, 0.6f, 0.06f, kInk);
  } else if (sprite == "Rating") {
    // A podium with the winner's star.
    pen.Box(-0.9f, 0.0f, 0.56f, 0.8f, 0.06f, kInk);
    // Tops differ but all three steps end at 0.8: 0 + 0.8, -0.35 + 1.15 and 0.2 + 0.6.
    pen.Box(-0.28f, -0.35f, 0.56f, 1.15f, 0.06f, kInk);
    pen.Box(0.34f, 0.2f, 0.56f, 0.6f, 0.06f, kInk);
    Star(pen, 0, -0.68f, 0.3f, Color::FromBytes(255, 214, 80));
  } else if (sprite == "Showcase") {
    // The runners' house.
    pen.Polygon({{-0.9f, -0.05f}, {0, -0.85f}, {0.9f, -0.05f}}, kInk);
    pen.Box(-0.66f, -0.1f, 1.32f, 0.9f, 0.04f, kInk);
    pen.Disc(0, 0.3f, 0.25f, Color::FromBytes(255, 184, 40));
  } else if (sprite == "AR") {
    // A box seen from a corner: the pizza box of the AR view.
    const Vector2 top{0, -0.85f}, left{-0.78f, -0.42f}, right{0.78f, -0.42f}, mid{0, 0.0f};
    const Vector2 bl{-0.78f, 0.45f}, br{0.78f, 0.45f}, bottom{0, 0.88f};
    // Three faces share the corner mid; one white at three opacities (235, 160, 110) shades them,
    // so the box follows the tint.
    pen.Polygon({top, right, mid, left}, Color::FromBytes(255, 255, 255, 235));
    pen.Polygon({left, mid, bottom, bl}, Color::FromBytes(255, 255, 255, 160));
    pen.Polygon({mid, right, br, bottom}, Color::FromBytes(255, 255, 255, 110));
  } else if (sprite == "Menu") {
    for (const float y : {-0.5f, 0.0f, 0.5f}) pen.Line(-0.65f, y, 0.65f, y, w, kInk);
  } else if (sprite == "Close") {
    pen.Line(-0.55f, -0.55f, 0.55f, 0.55f, w * 1.1f, kInk);
    pen.Line(-0.55f, 0.55f, 0.55f, -0.55f, w * 1.1f, kInk);
  } else if (sprite == "Play") {
    pen.Polygon({{-0.5f, -0.75f}, {0.75f, 0}, {-0.5f, 0.75f}}, kInk);
  } else if (sprite == "Check") {
    pen.Line(-0.6f, 0.0f, -0.15f, 0.5f, w * 1.2f, kInk);
    // Starts where the first stroke ends; the round ends of both fill the corner.
    pen.Line(-0.15f, 0.5f, 0.65f, -0.5f, w * 1.2f, kInk);
  } else if (sprite == "Edit") {
    pen.Polygon({{0.45f, -0.8f}, {0.8f, -0.45f}, {-0.35f, 0.7f}, {-0.7f, 0.35f}}, kInk);
    pen.Polygon({{-0.7f, 0.35f}, {-0.35f, 0.7f}, {-0.85f, 0.85f}}, kInk);
  } else if (sprite == "Update") {
    pen.Polygon({{0, -0.85f}, {0.7f, -0.1f}, {-0.7f, -0.1f}}, kInk);
    // Starts at -0.2, above the arrowhead's base at -0.1, so shaft and head overlap.
    pen.Box(-0.2f, -0.2f, 0.4f, 1.0f, 0.06f, kInk);
  } else if (sprite == "Reconnect") {
    // Runs from -63 to 261 degrees, 324 in all, which leaves a gap of 36 degrees at the top. The
    // arrowhead sits at the starting end.
    pen.Arc(0, 0, 0.62f, -kIconPi * 0.35f, kIconPi * 1.45f, w * 1.1f, kInk);
    const float a = -kIconPi * 0.35f;
    const Vector2 tip{std::cos(a) * 0.62f, std::sin(a) * 0.62f};
    pen.Polygon(
        {{tip.x - 0.35f, tip.y - 0.22f}, {tip.x + 0.3f, tip.y - 0.3f}, {tip.x + 0.12f, tip.y + 0.35f}}, kInk);
  } else if (sprite == "Help") {
    // The hook of the question mark: from the left, over the top, to 63 degrees below the
    // horizontal on the right, where the next strokes lead down towards the dot.
    pen.Arc(0, -0.3f, 0.36f, -kIconPi, kIconPi * 0.35f, w * 1.2f, kInk);
    pen.Line(0.25f, -0.05f, 0.0f, 0.2f, w * 1.2f, kInk);
    pen.Line(0.0f, 0.2f, 0.0f, 0.35f, w * 1.2f, kInk);
    pen.Disc(0, 0.7f, 0.12f, kInk);
  } else {
    // No branch matched, so nothing has been painted and the caller can still show something else.
    return false;
  }
  return true;
}

}  // namespace engine::sdl
