#pragma once
// Labels through SDL_ttf: rich-text runs (<color=#RRGGBB>, <b>, <i>) laid out in a
// box with word wrap, aligned as the label says, shrunk to fit a box they would
// overflow. Each laid-out label becomes one texture, kept while it is drawn, so a
// label that does not change costs one texture copy a frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf names its font so

namespace engine::sdl {

class Painter;

struct TextStyle {
  float pixelSize = 20;  // output pixels
  Color color = Color::white();
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool bold = false;
  bool italic = false;
  bool wrap = true;
  bool shrinkToFit = true;
};

class TextRenderer {
 public:
  // The font file: ZUMI_FONT when set, else DejaVuSans (it covers Cyrillic).
  static std::string DefaultFontFile();

  explicit TextRenderer(SDL_Renderer* renderer, std::string fontFile = DefaultFontFile());
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws the text in the box (output pixels). `drawScale` scales the finished
  // picture about the box's centre (an animated panel) without laying it out again.
  // Returns the drawn size in pixels.
  Vector2 Draw(Painter& painter, std::string_view text, const TextStyle& style, const Rect& box,
               float drawScale = 1.0f);
  // The size the text takes in the box, without drawing it.
  Vector2 Measure(std::string_view text, const TextStyle& style, const Rect& box);
  // The font size (pixels) the text is laid out at in the box: the style's, or less
  // when it was shrunk to fit; 0 when nothing is drawn.
  int FittedPixelSize(std::string_view text, const TextStyle& style, const Rect& box);
  // Whether the font has a glyph for the character.
  bool HasGlyph(char32_t character);

  // Once a frame: labels not drawn for a while give their textures back.
  void EndFrame();
  std::size_t cachedLabels() const { return cache_.size(); }
  // Layouts made so far (cache misses), for tests and benchmarks.
  std::uint64_t layoutsMade() const { return layouts_; }

 private:
  struct Label {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int pixelSize = 0;
    std::uint64_t lastUsed = 0;
  };
  struct FontKey {
    int size;
    int style;
    bool operator<(const FontKey& o) const { return size != o.size ? size < o.size : style < o.style; }
  };

  const Label& Find(std::string_view text, const TextStyle& style, const Rect& box);
  Label Layout(std::string_view text, const TextStyle& style, const Rect& box);
  _TTF_Font* Font(int pixelSize, bool bold, bool italic);
  void Evict(std::uint64_t olderThan);

  SDL_Renderer* renderer_;
  std::string regularFile_;
  std::string boldFile_;
  std::string italicFile_;
  std::string boldItalicFile_;
  std::map<FontKey, _TTF_Font*> fonts_;
  std::unordered_map<std::string, Label> cache_;
  std::string key_;  // reused for lookups
  std::uint64_t frame_ = 0;
  std::uint64_t layouts_ = 0;
  bool ttfStarted_ = false;
};

}  // namespace engine::sdl
