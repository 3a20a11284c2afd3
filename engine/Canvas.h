#pragma once
#include "engine/Component.h"

namespace engine {

// The root of a UI tree. Canvases draw (and take taps) in sortingOrder, the
// higher on top; within a canvas later siblings are on top of earlier ones.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
};

// Fades and locks a UI subtree. A control is usable only when every group
// above it (up to one with ignoreParentGroups) is interactable.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

}  // namespace engine
