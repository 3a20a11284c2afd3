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

namespace engine::sdl {
namespace {

constexpr std::uint64_t kKeepFrames = 180;   // a label not drawn for 3 s at 60 fps gives its texture back
constexpr std::size_t kMaxLabels = 768;
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

struct Word {
  std::string text;
  int run = 0;
  int newlinesBefore = 0;
  bool spaceBefore = false;
};

struct Segment {
  int run = 0;
  std::string text;
  int x = 0;
};

struct Line {
  std::vector<Segment> segments;
  int width = 0;
};

bool IsHorizontalLeft(TextAnchor a) {
  return a == TextAnchor::UpperLeft || a == TextAnchor::MiddleLeft || a == TextAnchor::LowerLeft;
}
bool IsHorizontalRight(TextAnchor a) {
  return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight;
}
bool IsTop(TextAnchor a) {
  return a == TextAnchor::UpperLeft || a == TextAnchor::UpperCenter || a == TextAnchor::UpperRight;
}
bool IsBottom(TextAnchor a) {
  return a == TextAnchor::LowerLeft || a == TextAnchor::LowerCenter || a == TextAnchor::LowerRight;
}

SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}

std::vector<Word> SplitWords(const std::vector<TextRun>& runs) {
  std::vector<Word> words;
  int pendingNewlines = 0;
  bool pendingSpace = false;
  Word current;
  bool open = false;
  auto close = [&] {
    if (open) {
      words.push_back(std::move(current));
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
  if (pendingNewlines > 0) {
    Word trailing;
    trailing.newlinesBefore = pendingNewlines;
    trailing.run = runs.empty() ? 0 : static_cast<int>(runs.size()) - 1;
    words.push_back(std::move(trailing));
  }
  return words;
}

std::string Sibling(const std::string& regular, const char* suffix) {
  const std::filesystem::path path(regular);
  std::filesystem::path candidate = path.parent_path() / (path.stem().string() + suffix + path.extension().string());
  std::error_code error;
  return std::filesystem::exists(candidate, error) ? candidate.string() : std::string{};
}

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
  if (Font(20, false, false) == nullptr) {
    Log::Error("Font not found: " + regularFile_);
  }
}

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
  pixelSize = std::clamp(pixelSize, 4, 400);
  const int style = (bold ? 1 : 0) | (italic ? 2 : 0);
  const FontKey key{pixelSize, style};
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    return it->second;
  }
  const std::string* file = &regularFile_;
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
  fonts_[key] = font;
  return font;
}

bool TextRenderer::HasGlyph(char32_t character) {
  TTF_Font* font = Font(20, false, false);
  return font != nullptr && TTF_GlyphIsProvided32(font, static_cast<Uint32>(character)) != 0;
}

const TextRenderer::Label& TextRenderer::Find(std::string_view text, const TextStyle& style, const Rect& box) {
  key_.clear();
  AppendInt(key_, std::lround(style.pixelSize));
  const SDL_Color c = ToSdl(style.color);
  AppendInt(key_, (c.r << 16) | (c.g << 8) | c.b);
  AppendInt(key_, style.wrap ? std::lround(box.width) : -1);
  AppendInt(key_, style.shrinkToFit ? std::lround(box.height) : -1);
  AppendInt(key_, IsHorizontalLeft(style.alignment) ? 0 : IsHorizontalRight(style.alignment) ? 2 : 1);
  AppendInt(key_, (style.richText ? 1 : 0) | (style.bold ? 2 : 0) | (style.italic ? 4 : 0) | (style.shrinkToFit ? 8 : 0));
  key_.append(text);
  auto it = cache_.find(key_);
  if (it == cache_.end()) {
    if (cache_.size() >= kMaxLabels) {
      Evict(frame_ > 1 ? frame_ - 1 : 0);
    }
    it = cache_.emplace(key_, Layout(text, style, box)).first;
  }
  it->second.lastUsed = frame_;
  return it->second;
}

TextRenderer::Label TextRenderer::Layout(std::string_view text, const TextStyle& style, const Rect& box) {
  ++layouts_;
  Label label;
  std::vector<TextRun> runs = style.richText ? Text::ParseRichText(text)
                                             : std::vector<TextRun>{TextRun{std::string(text), std::nullopt, false, false}};
  if (runs.empty()) {
    return label;
  }
  const std::vector<Word> words = SplitWords(runs);
  const int maxWidth = style.wrap ? std::max(1, static_cast<int>(std::floor(box.width))) : 1 << 30;
  const int maxHeight = std::max(1, static_cast<int>(std::floor(box.height)));
  const int requested = std::max(4, static_cast<int>(std::lround(style.pixelSize)));
  const int smallest = std::max(8, requested * 2 / 5);

  auto fontOf = [&](int run, int size) {
    return Font(size, style.bold || runs[run].bold, style.italic || runs[run].italic);
  };

  std::vector<Line> lines;
  int size = requested;
  int lineSkip = 0;
  int widest = 0;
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
      if (!word.text.empty() && spaced && x + w > maxWidth) {
        lines.emplace_back();
        line = &lines.back();
        x = 0;
      }
      if (word.text.empty()) {
        continue;
      }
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
  if (widest <= 0) {
    return label;
  }
  const int height = static_cast<int>(lines.size()) * lineSkip;
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, widest, std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (block == nullptr) {
    return label;
  }
  SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 0, 0, 0, 0));
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    int offset = 0;
    if (IsHorizontalRight(style.alignment)) {
      offset = widest - line.width;
    } else if (!IsHorizontalLeft(style.alignment)) {
      offset = (widest - line.width) / 2;
    }
    for (const Segment& segment : line.segments) {
      const Color color = runs[segment.run].color.value_or(style.color);
      SDL_Surface* piece = TTF_RenderUTF8_Blended(fontOf(segment.run, size), segment.text.c_str(), ToSdl(color));
      if (piece == nullptr) {
        continue;
      }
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
  Rect destination{std::round(x), std::round(y), static_cast<float>(label.width), static_cast<float>(label.height)};
  if (drawScale != 1.0f) {
    const Vector2 c = box.center();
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
  if (frame_ % 60 == 0 && frame_ > kKeepFrames) {
    Evict(frame_ - kKeepFrames);
  }
}

}  // namespace engine::sdl
