#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// One stretch of text in one style, from rich-text markup.
struct TextRun {
  std::string text;
  std::optional<Color> color;  // none: the label's own colour
  bool bold = false;
  bool italic = false;
  bool operator==(const TextRun&) const = default;
};

// A label. With richText on, <color=#RRGGBB>...</color> (or a colour name
// such as red), <b>, <i> and <size=N> are markup; anything else is shown as
// written.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  std::string font;  // empty: the default font

  std::vector<TextRun> runs() const {
    return richText ? ParseRichText(text) : std::vector<TextRun>{TextRun{text, std::nullopt, false, false}};
  }
  // The text as shown, markup removed.
  std::string plainText() const;

  static std::vector<TextRun> ParseRichText(std::string_view markup);
};

}  // namespace engine
