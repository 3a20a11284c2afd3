#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

// Something drawn in the UI. raycastTarget: it catches taps (so a full-screen
// image blocks the buttons under it).
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
};

// A picture (by sprite name) or a plain coloured rectangle, optionally filled
// only in part (a progress bar).
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  std::string sprite;  // empty: a plain rectangle
  Type type = Type::Simple;
  float fillAmount = 1.0f;  // 0..1, for Filled
  bool preserveAspect = false;
};

}  // namespace engine
