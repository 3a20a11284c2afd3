/*
 * Resolves a UI element's layout into a rectangle in canvas units, recomputed on each call by
 * recursing through the nearest ancestors that have a RectTransform, up to the reference canvas.
 */
#include "engine/RectTransform.h"

namespace engine {

RectTransform& RectTransform::Center(Vector2 position, Vector2 size) {
  anchorMin = anchorMax = pivot = {0.5f, 0.5f};
  anchoredPosition = position;
  sizeDelta = size;
  return *this;
}

RectTransform& RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {};
  sizeDelta = {};
  return *this;
}

Rect RectTransform::parentRect() const {
  for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
    if (const auto* rt = p->GetComponent<RectTransform>()) {
      return rt->rect();
    }
  }
  return {0, 0, kReferenceWidth, kReferenceHeight};
}

Rect RectTransform::rect() const {
  const Rect parent = parentRect();
  const float width = (anchorMax.x - anchorMin.x) * parent.width + sizeDelta.x;
  const float height = (anchorMax.y - anchorMin.y) * parent.height + sizeDelta.y;
  // The point inside the anchored span that the pivot is pinned to. Center({0, 100}, {200, 50})
  // straight on the canvas gives (540, 960), the offset moves it to (540, 1060), and the rectangle
  // starts at (440, 1035).
  const float refX = parent.x + (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) * parent.width;
  const float refY = parent.y + (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) * parent.height;
  const float pivotX = refX + anchoredPosition.x;
  const float pivotY = refY + anchoredPosition.y;
  return {pivotX - pivot.x * width, pivotY - pivot.y * height, width, height};
}

}  // namespace engine
