/*
 * Turns a label's markup into runs of text that share one style. The parser buffers characters and
 * writes them out as a run whenever a recognised tag arrives, while a stack of open tags lets a
 * closing tag bring back the earlier style. The plain text is those same runs joined without their
 * styles.
 */
#include "engine/Text.h"

#include <utility>

namespace engine {
namespace {

// Strips one pair of matching quotes, then accepts a listed name, matched exactly, or a value
// starting with '#'. A quoted "red" has size 5, so its inner 3 characters are compared. Any other
// value gives nullopt, and the caller then leaves the tag in the text.
std::optional<Color> NamedOrHex(std::string_view value) {
  if (!value.empty() && (value.front() == '"' || value.front() == '\'') && value.size() >= 2 &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  static const std::pair<const char*, Color> kNames[] = {
      {"red", Color::red()},
      {"green", Color::green()},
      {"blue", Color::blue()},
      {"white", Color::white()},
      {"black", Color::black()},
      {"yellow", Color(1, 0.92f, 0.016f)},
      {"orange", Color::FromBytes(255, 165, 0)},
  };
  for (const auto& [name, color] : kNames) {
    if (value == name) {
      return color;
    }
  }
  if (!value.empty() && value.front() == '#') {
    return Color::FromHex(value);
  }
  return std::nullopt;
}

struct Style {
  std::optional<Color> color;
  bool bold = false;
  bool italic = false;
};

}  // namespace

std::vector<TextRun> Text::ParseRichText(std::string_view markup) {
  std::vector<TextRun> runs;
  std::vector<std::pair<std::string, Style>> open;  // tag name, style before it
  Style style;
  std::string pending;

  auto flush = [&] {
    if (pending.empty()) {
      return;
    }
    // Merges neighbours of equal style: a size tag between a and b causes a flush, yet the result
    // is the single run ab.
    if (!runs.empty() && runs.back().color == style.color && runs.back().bold == style.bold &&
        runs.back().italic == style.italic) {
      runs.back().text += pending;
    } else {
      runs.push_back({pending, style.color, style.bold, style.italic});
    }
    pending.clear();
  };

  std::size_t i = 0;
  while (i < markup.size()) {
    if (markup[i] == '<') {
      const std::size_t close = markup.find('>', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view tag = markup.substr(i + 1, close - i - 1);
        bool handled = false;
        if (!tag.empty() && tag.front() == '/') {
          const std::string_view name = tag.substr(1);
          // Only the innermost open tag can be closed; a closing b while i is still open stays
          // visible as text.
          if (!open.empty() && open.back().first == name) {
            flush();
            style = open.back().second;
            open.pop_back();
            handled = true;
          }
        } else {
          const std::size_t eq = tag.find('=');
          const std::string_view name = tag.substr(0, eq);
          const std::string_view value =
              eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
          Style next = style;
          if (name == "color" && eq != std::string_view::npos) {
            if (auto c = NamedOrHex(value)) {
              next.color = c;
              handled = true;
            }
          } else if (name == "b" && eq == std::string_view::npos) {
            next.bold = true;
            handled = true;
          } else if (name == "i" && eq == std::string_view::npos) {
            next.italic = true;
            handled = true;
          } else if (name == "size" && eq != std::string_view::npos) {
            handled = true;  // sizes are not kept per run
          }
          if (handled) {
            // Must come before the style changes, because flush stamps the buffered text with the
            // current style.
            flush();
            open.emplace_back(std::string(name), style);
            style = next;
          }
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // Takes a single character, so after a rejected tag the scan resumes just behind its '<' and
    // can still find a valid tag there.
    pending += markup[i];
    ++i;
  }
  flush();
  return runs;
}

std::string Text::plainText() const {
  if (!richText) {
    return text;
  }
  std::string plain;
  for (const auto& run : ParseRichText(text)) {
    plain += run.text;
  }
  return plain;
}

}  // namespace engine
