#pragma once
// Writes a label only when its text changes: per-frame writers then cost nothing
// in the steady state. A missing label is skipped.

#include <string_view>

#include "engine/Text.h"

namespace localisation {

inline void SetText(engine::Text* label, std::string_view text) {
  if (label != nullptr && label->text != text) label->text.assign(text);
}

}  // namespace localisation
