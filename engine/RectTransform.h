#pragma once
#include "engine/Component.h"
#include "engine/Vector2.h"

namespace engine {

// A rectangle in reference units (the canvas is kReferenceWidth x
// kReferenceHeight), x to the right and y DOWN from the top-left corner.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Where a UI element sits within its parent's rectangle (or the whole canvas).
// Anchors are fractions of the parent (0,0 top-left, 1,1 bottom-right); the
// pivot is a fraction of the element itself. Stretched anchors add sizeDelta
// to the anchored span, like the usual UI layout.
class RectTransform : public Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};

  // Helpers for the builders.
  RectTransform& Center(Vector2 position, Vector2 size);  // anchored at the parent's centre
  RectTransform& Stretch();                               // fills the parent

  Rect parentRect() const;
  Rect rect() const;  // in canvas reference units
};

}  // namespace engine
