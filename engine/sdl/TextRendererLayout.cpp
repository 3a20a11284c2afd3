// TextRenderer's layout: the runs split into words, wrapped into lines, shrunk until
// they fit, and drawn into one picture.
#include "engine/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Log.h"
#include "engine/sdl/TextRendererParts.h"

namespace engine::sdl {
namespace {

using namespace textlayout;

// A stretch of characters from one run with no blank inside. A change of run also ends a word, so
// "ab" with only the b bold gives two words, the second without spaceBefore and so set right
// against the first.
struct Word {
  std::string text;
  int run = 0;
  int newlinesBefore = 0;
  bool spaceBefore = false;
};

// The text one render call draws in one run's font and colour; x counts from the line's left edge,
// before alignment shifts the line.
struct Segment {
  int run = 0;
  std::string text;
  int x = 0;
};

struct Line {
  std::vector<Segment> segments;
  int width = 0;
};
// Blanks and newlines stay pending until the next word opens and takes them. Several spaces thus
// count as one, and a newline cancels the spaces before it: "a  \nb" gives b one newline and no
// space.
std::vector<Word> SplitWords(const std::vector<TextRun>& runs) {
  std::vector<Word> words;
  int pendingNewlines = 0;
  bool pendingSpace = false;
  Word current;
  bool open = false;
  auto close = [&] {
    if (open) {
      words.push_back(std::move(current));
      // A moved-from word has no promised content, so it is reset before it is filled again.
      current = Word{};
      open = false;
    }
  };
  for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
    for (const char ch : runs[r].text) {
      if (ch == ' ' || ch == '\t') {
        close();
        pendingSpace = true;
      } else if (ch == '\n') {
        close();
        ++pendingNewlines;
        pendingSpace = false;
      } else if (ch == '\r') {
        // Skipped without closing the word, so "\r\n" counts as one newline.
        continue;
      } else {
        if (!open || current.run != r) {
          close();
          current.run = r;
          current.newlinesBefore = pendingNewlines;
          current.spaceBefore = pendingSpace;
          pendingNewlines = 0;
          pendingSpace = false;
          open = true;
        }
        current.text.push_back(ch);
      }
    }
  }
  close();
  // Newlines after the last word have no word to carry them; an empty one does, so blank lines at
  // the end still add to the height.
  if (pendingNewlines > 0) {
    Word trailing;
    trailing.newlinesBefore = pendingNewlines;
    trailing.run = runs.empty() ? 0 : static_cast<int>(runs.size()) - 1;
    words.push_back(std::move(trailing));
  }
  return words;
}

}  // namespace

TextRenderer::Label TextRenderer::Layout(std::string_view text, const TextStyle& style, const Rect& box) {
  ++layouts_;
  Label label;
  std::vector<TextRun> runs =
      style.richText ? Text::ParseRichText(text)
                     : std::vector<TextRun>{TextRun{std::string(text), std::nullopt, false, false}};
  if (runs.empty()) {
    return label;
  }
  const std::vector<Word> words = SplitWords(runs);
  // With wrapping off the limit is out of reach, so only the height can make the text shrink.
  const int maxWidth = style.wrap ? std::max(1, static_cast<int>(std::floor(box.width))) : 1 << 30;
  const int maxHeight = std::max(1, static_cast<int>(std::floor(box.height)));
  const int requested = std::max(4, static_cast<int>(std::lround(style.pixelSize)));
  // A request of 40 pixels may shrink to 16, one of 12 to 8. A request of 8 or less is kept as it
  // is, since the loop below stops at once.
  const int smallest = std::max(8, requested * 2 / 5);

  auto fontOf = [&](int run, int size) {
    return Font(size, style.bold || runs[run].bold, style.italic || runs[run].italic);
  };

  std::vector<Line> lines;
  int size = requested;
  int lineSkip = 0;
  int widest = 0;
  // Each pass lays out all words afresh, because a smaller font also breaks lines elsewhere. From
  // 40 pixels the sizes go 40, 36, 32, 28 and on down to 16.
  for (;;) {
    lines.assign(1, Line{});
    widest = 0;
    TTF_Font* base = Font(size, style.bold, style.italic);
    if (base == nullptr) {
      return label;
    }
    lineSkip = TTF_FontLineSkip(base);
    for (const Word& word : words) {
      for (int i = 0; i < word.newlinesBefore; ++i) {
        lines.emplace_back();
      }
      TTF_Font* font = fontOf(word.run, size);
      int w = 0;
      int h = 0;
      int space = 0;
      if (!word.text.empty()) {
        TTF_SizeUTF8(font, word.text.c_str(), &w, &h);
      }
      TTF_SizeUTF8(font, " ", &space, &h);
      Line* line = &lines.back();
      const bool spaced = word.spaceBefore && !line->segments.empty();
      int x = line->width + (spaced ? space : 0);
      // A line breaks only at a blank. A word that opens its line, or touches the word before it,
      // stays even when too wide, and the width test after the loop sees the excess.
      if (!word.text.empty() && spaced && x + w > maxWidth) {
        lines.emplace_back();
        line = &lines.back();
        x = 0;
      }
      if (word.text.empty()) {
        continue;
      }
      // Neighbouring words of one run join into one segment, so they are rendered as one string.
      if (!line->segments.empty() && line->segments.back().run == word.run) {
        Segment& last = line->segments.back();
        if (spaced) {
          last.text.push_back(' ');
        }
        last.text += word.text;
      } else {
        line->segments.push_back(Segment{word.run, word.text, x});
      }
      line->width = x + w;
      widest = std::max(widest, line->width);
    }
    const int height = static_cast<int>(lines.size()) * lineSkip;
    // One pixel over still fits: a box 100.7 wide has the limit 100, and a line of 101 passes.
    const bool fits = widest <= maxWidth + 1 && (!style.shrinkToFit || height <= maxHeight + 1);
    if (fits || !style.shrinkToFit || size <= smallest) {
      break;
    }
    size = std::max(smallest, static_cast<int>(size * 0.9f));
  }
  // Segments of one run on a line were measured word by word; measure them whole.
  for (Line& line : lines) {
    int x = -1;
    for (Segment& segment : line.segments) {
      // A whole string can come out wider than its words added up; the next run is then pushed
      // right so the two do not overlap. It is not pulled left when the string is narrower.
      if (x >= 0 && segment.x < x) {
        segment.x = x;
      }
      int w = 0;
      int h = 0;
      TTF_SizeUTF8(fontOf(segment.run, size), segment.text.c_str(), &w, &h);
      x = segment.x + w;
    }
    line.width = std::max(line.width, x);
    widest = std::max(widest, line.width);
  }
  // No width means nothing to draw: the label keeps a null texture and pixel size 0.
  if (widest <= 0) {
    return label;
  }
  const int height = static_cast<int>(lines.size()) * lineSkip;
  SDL_Surface* block =
      SDL_CreateRGBSurfaceWithFormat(0, widest, std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (block == nullptr) {
    return label;
  }
  SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 0, 0, 0, 0));
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    int offset = 0;
    // Lines are aligned against the widest line, not the box: in a picture 200 wide a centred line
    // of 140 starts at 30.
    if (IsHorizontalRight(style.alignment)) {
      offset = widest - line.width;
    } else if (!IsHorizontalLeft(style.alignment)) {
      offset = (widest - line.width) / 2;
    }
    for (const Segment& segment : line.segments) {
      const Color color = runs[segment.run].color.value_or(style.color);
      SDL_Surface* piece =
          TTF_RenderUTF8_Blended(fontOf(segment.run, size), segment.text.c_str(), ToSdl(color));
      if (piece == nullptr) {
        continue;
      }
      // Copies colour and alpha unchanged. Blended onto the clear block, the colour would be
      // multiplied by alpha here and again when the texture is drawn, which darkens glyph edges.
      SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
      SDL_Rect at{offset + segment.x, static_cast<int>(l) * lineSkip, piece->w, piece->h};
      SDL_BlitSurface(piece, nullptr, block, &at);
      SDL_FreeSurface(piece);
    }
  }
  label.texture = SDL_CreateTextureFromSurface(renderer_, block);
  label.width = block->w;
  label.height = block->h;
  label.pixelSize = size;
  SDL_FreeSurface(block);
  if (label.texture != nullptr) {
    SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
  }
  return label;
}

}  // namespace engine::sdl
