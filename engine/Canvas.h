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
// above it (up to one with ignoreParentGroups) is interactable and not locked.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  // A short hold on taps (the interface click's) that leaves `interactable` as
  // the screens set it, so lifting it turns on nothing they turned off.
  bool locked = false;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

}  // namespace engine
