/*
 * Draws text from cached textures, so an unchanged label is laid out once and then only copied.
 * Draw, Measure and FittedPixelSize all go through Find, which builds a key from text and style,
 * calls Layout on a miss and stamps the label with the current frame. EndFrame must run once per
 * frame: it advances that counter, and Evict uses the stamps to free labels no longer in use.
 * Fonts are cached separately by size and style and stay open until the destructor.
 */
#include "engine/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/TextRendererParts.h"

namespace engine::sdl {
namespace {

using namespace textlayout;

constexpr std::uint64_t kKeepFrames = 180;  // a label not drawn for 3 s at 60 fps gives its texture back
// Reaching this number triggers an early eviction, but labels of the current and previous frame
// survive it, so the cache can grow beyond the limit.
constexpr std::size_t kMaxLabels = 768;
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

bool IsTop(TextAnchor a) {
  return a == TextAnchor::UpperLeft || a == TextAnchor::UpperCenter || a == TextAnchor::UpperRight;
}
bool IsBottom(TextAnchor a) {
  return a == TextAnchor::LowerLeft || a == TextAnchor::LowerCenter || a == TextAnchor::LowerRight;
}

// Puts the suffix before the extension, in the same folder: DejaVuSans.ttf with -Bold gives
// DejaVuSans-Bold.ttf. An empty result tells Font to imitate the style.
std::string Sibling(const std::string& regular, const char* suffix) {
  const std::filesystem::path path(regular);
  std::filesystem::path candidate =
      path.parent_path() / (path.stem().string() + suffix + path.extension().string());
  std::error_code error;
  return std::filesystem::exists(candidate, error) ? candidate.string() : std::string{};
}

// The closing bar keeps neighbouring numbers apart: 1 and 23 give 1|23|, while 12 and 3 give
// 12|3|. The longest value has 20 characters, so the buffer suffices.
void AppendInt(std::string& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
  out.push_back('|');
}

}  // namespace

std::string TextRenderer::DefaultFontFile() {
  if (const char* env = std::getenv("ZUMI_FONT"); env != nullptr && *env != '\0') {
    return env;
  }
  return std::string(kDejaVuFolder) + "DejaVuSans.ttf";
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string fontFile)
    : renderer_(renderer), regularFile_(std::move(fontFile)) {
  if (TTF_Init() != 0) {
    Log::Error(std::string("SDL_ttf: ") + TTF_GetError());
  } else {
    ttfStarted_ = true;
  }
  boldFile_ = Sibling(regularFile_, "-Bold");
  italicFile_ = Sibling(regularFile_, "-Oblique");
  boldItalicFile_ = Sibling(regularFile_, "-BoldOblique");
  cache_.reserve(kMaxLabels);
  key_.reserve(256);
  // Opened early so that a missing font is logged at startup rather than at the first label.
  // Construction still completes.
  if (Font(20, false, false) == nullptr) {
    Log::Error("Font not found: " + regularFile_);
  }
}

// Textures belong to the SDL renderer, so this object must be destroyed before it. Fonts are
// closed before TTF_Quit shuts the library down.
TextRenderer::~TextRenderer() {
  for (auto& [key, label] : cache_) {
    if (label.texture != nullptr) {
      SDL_DestroyTexture(label.texture);
    }
  }
  for (auto& [key, font] : fonts_) {
    if (font != nullptr) {
      TTF_CloseFont(font);
    }
  }
  if (ttfStarted_) {
    TTF_Quit();
  }
}

TTF_Font* TextRenderer::Font(int pixelSize, bool bold, bool italic) {
  // Clamped before the key is made, so sizes 2 and 4 share one font.
  pixelSize = std::clamp(pixelSize, 4, 400);
  const int style = (bold ? 1 : 0) | (italic ? 2 : 0);
  const FontKey key{pixelSize, style};
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    return it->second;
  }
  const std::string* file = &regularFile_;
  // Stays normal when a real file for the style exists; adding the style to an already bold face
  // would thicken it twice. If the bold italic file is missing, the regular face gets both styles,
  // even when a bold file is there.
  int synthetic = TTF_STYLE_NORMAL;
  if (bold && italic) {
    file = !boldItalicFile_.empty() ? &boldItalicFile_ : &regularFile_;
    if (boldItalicFile_.empty()) synthetic = TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
  } else if (bold) {
    file = !boldFile_.empty() ? &boldFile_ : &regularFile_;
    if (boldFile_.empty()) synthetic = TTF_STYLE_BOLD;
  } else if (italic) {
    file = !italicFile_.empty() ? &italicFile_ : &regularFile_;
    if (italicFile_.empty()) synthetic = TTF_STYLE_ITALIC;
  }
  TTF_Font* font = ttfStarted_ ? TTF_OpenFont(file->c_str(), pixelSize) : nullptr;
  if (font != nullptr) {
    TTF_SetFontStyle(font, synthetic);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  }
  // A failed open is stored as null too, so later requests for the same size and style do not
  // touch the disk again.
  fonts_[key] = font;
  return font;
}

bool TextRenderer::HasGlyph(char32_t character) {
  // The same size and style the constructor opened, so this is normally a cache hit. Only the
  // regular face is asked.
  TTF_Font* font = Font(20, false, false);
  return font != nullptr && TTF_GlyphIsProvided32(font, static_cast<Uint32>(character)) != 0;
}

const TextRenderer::Label& TextRenderer::Find(std::string_view text, const TextStyle& style,
                                              const Rect& box) {
  // The key buffer is a member, so a cache hit can reuse its memory.
  key_.clear();
  AppendInt(key_, std::lround(style.pixelSize));
  const SDL_Color c = ToSdl(style.color);
  // Alpha is left out, because Draw applies it as a tint; a fading label keeps one texture.
  AppendInt(key_, (c.r << 16) | (c.g << 8) | c.b);
  // -1 marks a box side left out of the key, so unwrapped text does not get a new label for each
  // box width.
  AppendInt(key_, style.wrap ? std::lround(box.width) : -1);
  AppendInt(key_, style.shrinkToFit ? std::lround(box.height) : -1);
  AppendInt(key_, IsHorizontalLeft(style.alignment) ? 0 : IsHorizontalRight(style.alignment) ? 2 : 1);
  AppendInt(key_, (style.richText ? 1 : 0) | (style.bold ? 2 : 0) | (style.italic ? 4 : 0) |
                      (style.shrinkToFit ? 8 : 0));
  // The text comes last, after a fixed number of fields, so a bar inside it cannot be mistaken for
  // a separator.
  key_.append(text);
  auto it = cache_.find(key_);
  if (it == cache_.end()) {
    if (cache_.size() >= kMaxLabels) {
      // Frame numbers are unsigned: 0 - 1 would wrap to a huge value and evict every label.
      Evict(frame_ > 1 ? frame_ - 1 : 0);
    }
    it = cache_.emplace(key_, Layout(text, style, box)).first;
  }
  // A label stamped with this frame is out of reach of an eviction later in the same frame.
  it->second.lastUsed = frame_;
  return it->second;
}

// Builds and caches the label on a miss, so a following Draw with the same arguments needs no
// second layout. The size is without Draw's scale.
Vector2 TextRenderer::Measure(std::string_view text, const TextStyle& style, const Rect& box) {
  const Label& label = Find(text, style, box);
  return {static_cast<float>(label.width), static_cast<float>(label.height)};
}

int TextRenderer::FittedPixelSize(std::string_view text, const TextStyle& style, const Rect& box) {
  return Find(text, style, box).pixelSize;
}

Vector2 TextRenderer::Draw(Painter& painter, std::string_view text, const TextStyle& style, const Rect& box,
                           float drawScale) {
  if (text.empty()) {
    return {};
  }
  const Label& label = Find(text, style, box);
  if (label.texture == nullptr) {
    return {};
  }
  // Text wider than its box gives a negative offset here and sticks out equally on both sides.
  float x = box.x + (box.width - label.width) * 0.5f;
  if (IsHorizontalLeft(style.alignment)) {
    x = box.x;
  } else if (IsHorizontalRight(style.alignment)) {
    x = box.x + box.width - label.width;
  }
  float y = box.y + (box.height - label.height) * 0.5f;
  if (IsTop(style.alignment)) {
    y = box.y;
  } else if (IsBottom(style.alignment)) {
    y = box.y + box.height - label.height;
  }
  // Whole pixel positions keep the copied glyphs sharp.
  Rect destination{std::round(x), std::round(y), static_cast<float>(label.width),
                   static_cast<float>(label.height)};
  if (drawScale != 1.0f) {
    const Vector2 c = box.center();
    // Scales around the centre of the box, not of the text. In a box from 0 to 100, a left-aligned
    // label 40 wide at scale 2 starts at -50 and is 80 wide.
    destination = {c.x + (destination.x - c.x) * drawScale, c.y + (destination.y - c.y) * drawScale,
                   destination.width * drawScale, destination.height * drawScale};
  }
  painter.DrawTexture(label.texture, destination, Color(1, 1, 1, style.color.a));
  return {destination.width, destination.height};
}

void TextRenderer::Evict(std::uint64_t olderThan) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.lastUsed < olderThan) {
      if (it->second.texture != nullptr) {
        SDL_DestroyTexture(it->second.texture);
      }
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextRenderer::EndFrame() {
  ++frame_;
  // The second test keeps the subtraction from going below zero. The first sweep comes at frame
  // 240 and frees labels last used before frame 60, so an unused label goes 181 to 240 frames
  // after its last use.
  if (frame_ % 60 == 0 && frame_ > kKeepFrames) {
    Evict(frame_ - kKeepFrames);
  }
}

}  // namespace engine::sdl
