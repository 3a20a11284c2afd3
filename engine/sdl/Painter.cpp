/*
 * Turns simple shapes into SDL render calls, with the current opacity folded into the alpha of
 * shapes and textures. Rectangles and gradients go out as plain fills, while curved corners,
 * ellipses, polygons and lines become triangles that Vertex collects and Flush sends as one batch.
 * Each triangle method ends with Flush, so the shared vertex buffer is empty again between calls.
 * Opaque fills switch blending off for one call and then set it back to SDL_BLENDMODE_BLEND, the
 * mode that translucent shapes drawn afterwards rely on.
 */
#include "engine/sdl/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Mathf.h"

namespace engine::sdl {
namespace {

// Straight steps in a quarter circle, 15 degrees each. Filled and stroked corners share the
// number, so an outline follows the same corner points as a fill of equal rectangle and radius.
constexpr int kCornerSegments = 6;
constexpr float kPainterPi = 3.14159265358979f;

// Clamping comes before the scaling, so an out-of-range colour saturates instead of wrapping in
// the byte. 0.5 gives 127.5, which rounds to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The larger radius decides: 10 gives 8 and is raised to 12, 50 gives 40, and 100 gives 80 and is
// cut to 64.
int EllipseSegments(float rx, float ry) {
  const float r = std::max(rx, ry);
  return std::clamp(static_cast<int>(r * 0.8f), 12, 64);
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer) {
  vertices_.reserve(512);
  outline_.reserve(64);
}

// Defined here because the header only forward-declares SDL_Vertex, and destroying the vector
// needs the complete type. The renderer is not destroyed with the painter.
Painter::~Painter() = default;

// Opacity is applied as the vertex is stored, so a change to it affects later vertices but not
// those already waiting.
void Painter::Vertex(Vector2 p, Color c) {
  SDL_Vertex v{};
  v.position = {p.x, p.y};
  v.color = {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * opacity)};
  vertices_.push_back(v);
}

void Painter::Flush() {
  if (vertices_.empty()) {
    return;
  }
  // Opaque shapes skip blending: the software renderer fills them several times faster.
  const bool opaque =
      std::all_of(vertices_.begin(), vertices_.end(), [](const SDL_Vertex& v) { return v.color.a == 255; });
  // Blending is off only when all the vertices have alpha 255; one translucent vertex keeps the
  // whole batch blended.
  if (opaque) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  }
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
  if (opaque) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  vertices_.clear();
}

// Ignores both opacity and the colour's own alpha: the output is always cleared to an opaque
// colour.
void Painter::Clear(Color color) {
  SDL_SetRenderDrawColor(renderer_, Channel(color.r), Channel(color.g), Channel(color.b), 255);
  SDL_RenderClear(renderer_);
}

void Painter::FillRect(const Rect& r, Color color) {
  if (r.width <= 0 || r.height <= 0 || color.a * opacity <= 0.0f) {
    return;
  }
  // A plain rectangle takes the renderers' fast path (a software fill, one GPU quad).
  const Uint8 alpha = Channel(color.a * opacity);
  SDL_SetRenderDrawColor(renderer_, Channel(color.r), Channel(color.g), Channel(color.b), alpha);
  const SDL_FRect rect{r.x, r.y, r.width, r.height};
  // Tests the rounded byte, not the float, so an alpha of 0.999 already counts as opaque.
  if (alpha == 255) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  }
  SDL_RenderFillRectF(renderer_, &rect);
  if (alpha == 255) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
}

void Painter::FillGradientRect(const Rect& r, Color top, Color bottom) {
  if (top == bottom) {
    FillRect(r, top);
    return;
  }
  // Bands of plain colour: cheap on every renderer, and too fine to see.
  const int bands = std::clamp(static_cast<int>(r.height / 6.0f), 1, 96);
  const float h = r.height / static_cast<float>(bands);
  for (int i = 0; i < bands; ++i) {
    // Neighbouring bands round the same shared edge, so they leave no gap and do not overlap,
    // which would show as darker lines in translucent fills. A height of 20 from y 0 gives 3 bands
    // with edges 0, 7, 13 and 20. The colour is taken at the middle of the band, here at 1/6, 1/2
    // and 5/6.
    const float y0 = std::round(r.y + h * static_cast<float>(i));
    const float y1 = std::round(r.y + h * static_cast<float>(i + 1));
    FillRect({r.x, y0, r.width, y1 - y0}, Color::Lerp(top, bottom, (static_cast<float>(i) + 0.5f) / bands));
  }
}

void Painter::FillRoundedRect(const Rect& r, float radius, Color top, Color bottom) {
  if (r.width <= 0 || r.height <= 0 || std::max(top.a, bottom.a) * opacity <= 0.0f) {
    return;
  }
  // A radius beyond half the shorter side would make corners overlap. A 100 x 40 box with radius
  // 30 gets 20, and its side strips then have no height and are skipped.
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
  if (radius < 0.75f) {
    FillGradientRect(r, top, bottom);
    return;
  }
  // Colour depends on the height within the whole rectangle, so strips and corners continue the
  // gradient of the middle piece without a visible step.
  auto colorAt = [&](float y) { return Color::Lerp(top, bottom, (y - r.y) / r.height); };
  // The body between the corners as rectangles; only the four corners as triangles.
  FillGradientRect({r.x + radius, r.y, r.width - 2 * radius, r.height}, top, bottom);
  if (r.height > 2 * radius) {
    const Color upper = colorAt(r.y + radius);
    const Color lower = colorAt(r.y + r.height - radius);
    FillGradientRect({r.x, r.y + radius, radius, r.height - 2 * radius}, upper, lower);
    FillGradientRect({r.x + r.width - radius, r.y + radius, radius, r.height - 2 * radius}, upper, lower);
  }
  const Vector2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                              {r.x + r.width - radius, r.y + r.height - radius},
                              {r.x + radius, r.y + r.height - radius},
                              {r.x + radius, r.y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    const Vector2 c = centres[corner];
    const Color cc = colorAt(c.y);
    // With y pointing down, -90 degrees is the top. The corners run top right, bottom right,
    // bottom left, top left, in the order of the centres, each covering the next quarter turn.
    const float start = -kPainterPi / 2 + corner * (kPainterPi / 2);
    Vector2 previous{c.x + std::cos(start) * radius, c.y + std::sin(start) * radius};
    for (int i = 1; i <= kCornerSegments; ++i) {
      const float angle = start + (kPainterPi / 2) * i / kCornerSegments;
      const Vector2 next{c.x + std::cos(angle) * radius, c.y + std::sin(angle) * radius};
      Vertex(c, cc);
      Vertex(previous, colorAt(previous.y));
      Vertex(next, colorAt(next.y));
      previous = next;
    }
  }
  Flush();
}

void Painter::StrokeRoundedRect(const Rect& r, float radius, float thickness, Color color) {
  if (r.width <= 0 || r.height <= 0 || thickness <= 0) {
    return;
  }
  radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
  // Shrinking the radius by the thickness keeps both arcs on the same centre: radius 12 and
  // thickness 2 give an inner radius of 10, set in by 2. At 0 the inner corner is sharp and its
  // points coincide.
  const float inner = std::max(radius - thickness, 0.0f);
  auto ring = [&](float rad, const Rect& box, std::vector<Vector2>& out) {
    const Vector2 centres[4] = {{box.x + box.width - rad, box.y + rad},
                                {box.x + box.width - rad, box.y + box.height - rad},
                                {box.x + rad, box.y + box.height - rad},
                                {box.x + rad, box.y + rad}};
    for (int corner = 0; corner < 4; ++corner) {
      const float start = -kPainterPi / 2 + corner * (kPainterPi / 2);
      for (int i = 0; i <= kCornerSegments; ++i) {
        const float angle = start + (kPainterPi / 2) * i / kCornerSegments;
        out.push_back({centres[corner].x + std::cos(angle) * rad, centres[corner].y + std::sin(angle) * rad});
      }
    }
  };
  outline_.clear();
  ring(radius, r, outline_);
  // Both rings have 4 x 7 = 28 points in the same order, so outer point i pairs with inner point n
  // + i. Each pair and its successor form two triangles; the step from one corner's last point to
  // the next corner's first makes a straight side, and the modulo closes the ring.
  const std::size_t n = outline_.size();
  ring(inner, Rect{r.x + thickness, r.y + thickness, r.width - 2 * thickness, r.height - 2 * thickness},
       outline_);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const Vector2 o1 = outline_[i];
    const Vector2 o2 = outline_[j];
    const Vector2 i1 = outline_[n + i];
    const Vector2 i2 = outline_[n + j];
    Vertex(o1, color);
    Vertex(o2, color);
    Vertex(i2, color);
    Vertex(o1, color);
    Vertex(i2, color);
    Vertex(i1, color);
  }
  Flush();
}

// A fan of triangles around the centre; the renderer blends from centreColor in the middle to edge
// at the rim.
void Painter::FillEllipse(Vector2 centre, float rx, float ry, Color edge, Color centreColor) {
  if (rx <= 0 || ry <= 0 || std::max(edge.a, centreColor.a) * opacity <= 0.0f) {
    return;
  }
  const int segments = EllipseSegments(rx, ry);
  Vector2 previous{centre.x + rx, centre.y};
  for (int i = 1; i <= segments; ++i) {
    const float angle = 2 * kPainterPi * i / segments;
    const Vector2 next{centre.x + std::cos(angle) * rx, centre.y + std::sin(angle) * ry};
    Vertex(centre, centreColor);
    Vertex(previous, edge);
    Vertex(next, edge);
    previous = next;
  }
  Flush();
}

void Painter::FillPolygon(std::span<const Vector2> points, std::span<const Color> colors) {
  if (points.size() < 3) {
    return;
  }
  // A colour list of another length than the points is read at index 0 alone, which is how the
  // single-colour overload works.
  auto colorOf = [&](std::size_t i) { return colors.size() == points.size() ? colors[i] : colors[0]; };
  // A fan from point 0, which fills the shape correctly only if it is convex; 5 points give 3
  // triangles.
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    Vertex(points[0], colorOf(0));
    Vertex(points[i], colorOf(i));
    Vertex(points[i + 1], colorOf(i + 1));
  }
  Flush();
}

void Painter::FillPolygon(std::span<const Vector2> points, Color color) {
  FillPolygon(points, std::span<const Color>(&color, 1));
}

void Painter::Line(Vector2 a, Vector2 b, float thickness, Color color) {
  const Vector2 d = b - a;
  const float length = d.magnitude();
  if (length <= 0.0f) {
    return;
  }
  // The normal scaled to half the thickness. From (0, 0) to (10, 0) with thickness 4 it is (0, 2),
  // so the quad spans y -2 to 2 and ends flat at both points. The length check above prevents a
  // division by zero.
  const Vector2 n = Vector2{-d.y, d.x} * (thickness * 0.5f / length);
  const Vector2 quad[4] = {a + n, b + n, b - n, a - n};
  FillPolygon(quad, color);
}

void Painter::DrawTexture(SDL_Texture* texture, const Rect& destination, Color tint) {
  if (texture == nullptr || tint.a * opacity <= 0.0f) {
    return;
  }
  // Colour and alpha mods stay on the texture after the call, so both are set for each draw;
  // otherwise the previous tint would carry over.
  SDL_SetTextureColorMod(texture, Channel(tint.r), Channel(tint.g), Channel(tint.b));
  SDL_SetTextureAlphaMod(texture, Channel(tint.a * opacity));
  const SDL_FRect dst{destination.x, destination.y, destination.width, destination.height};
  SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

// The clip stays on the renderer for later drawing until another call replaces it or passes null.
void Painter::SetClip(const Rect* clip) {
  if (clip == nullptr) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const SDL_Rect r{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(clip->y)),
                   static_cast<int>(std::ceil(clip->width)), static_cast<int>(std::ceil(clip->height))};
  SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace engine::sdl
