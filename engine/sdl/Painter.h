#pragma once
// Simple shapes on the renderer, in output pixels: rectangles with rounded corners and
// vertical gradients, ellipses, convex polygons, lines and textures. Everything drawn
// is multiplied by `opacity` (a fading panel sets it for its subtree).
// The vertex buffer is kept between calls, so drawing allocates nothing once warm.

#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/RectTransform.h"
#include "engine/Vector2.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine::sdl {

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  float opacity = 1.0f;

  void Clear(Color color);
  void FillRect(const Rect& r, Color color);
  // A vertical gradient, top colour to bottom colour.
  void FillGradientRect(const Rect& r, Color top, Color bottom);
  // A rectangle with rounded corners, top colour to bottom colour.
  void FillRoundedRect(const Rect& r, float radius, Color top, Color bottom);
  void FillRoundedRect(const Rect& r, float radius, Color color) { FillRoundedRect(r, radius, color, color); }
  void StrokeRoundedRect(const Rect& r, float radius, float thickness, Color color);
  // An ellipse; `centre` colours its middle for a soft highlight.
  void FillEllipse(Vector2 centre, float rx, float ry, Color edge, Color centreColor);
  void FillEllipse(Vector2 centre, float rx, float ry, Color color) {
    FillEllipse(centre, rx, ry, color, color);
  }
  // A convex polygon, one colour per point (or one for all).
  void FillPolygon(std::span<const Vector2> points, std::span<const Color> colors);
  void FillPolygon(std::span<const Vector2> points, Color color);
  void Line(Vector2 a, Vector2 b, float thickness, Color color);
  // A texture into a rectangle, tinted and faded.
  void DrawTexture(SDL_Texture* texture, const Rect& destination, Color tint = Color::white());

  // Limits drawing to a rectangle (none: the whole output).
  void SetClip(const Rect* clip);

 private:
  void Vertex(Vector2 p, Color c);
  void Flush();

  SDL_Renderer* renderer_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<Vector2> outline_;
};

}  // namespace engine::sdl
