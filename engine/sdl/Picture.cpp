#include "engine/sdl/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "engine/sdl/Display.h"

namespace engine::sdl {
namespace {

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

}  // namespace

Picture Picture::LoadPng(const std::filesystem::path& file) {
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (loaded == nullptr) {
    throw DisplayError("cannot read " + file.string() + ": " + IMG_GetError());
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (argb == nullptr) {
    throw DisplayError("cannot convert " + file.string());
  }
  Picture picture;
  picture.width = argb->w;
  picture.height = argb->h;
  picture.pixels.resize(static_cast<std::size_t>(argb->w) * argb->h);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
    std::copy(row, row + argb->w, picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * argb->w);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return picture;
}

Picture Picture::Of(const Display& display) {
  Picture picture;
  display.ReadPixels(picture.pixels, picture.width, picture.height);
  return picture;
}

Color Picture::colorAt(int x, int y) const {
  const std::uint32_t p = at(x, y);
  return Color::FromBytes(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                          static_cast<int>(p & 0xFF), static_cast<int>((p >> 24) & 0xFF));
}

int Picture::DistinctColors(double share) const {
  std::unordered_map<std::uint32_t, int> counts;
  for (const std::uint32_t p : pixels) {
    ++counts[(p >> 3) & 0x1F1F1F];
  }
  const double needed = share * static_cast<double>(pixels.size());
  return static_cast<int>(std::count_if(counts.begin(), counts.end(), [&](const auto& c) { return c.second >= needed; }));
}

int Picture::InkIn(int x, int y, int w, int h, std::uint32_t background, int tolerance) const {
  int ink = 0;
  for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy) {
    for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx) {
      if (ChannelDistance(at(xx, yy), background) > tolerance) {
        ++ink;
      }
    }
  }
  return ink;
}

double Picture::Difference(const Picture& a, const Picture& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) {
    return 1.0;
  }
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (ChannelDistance(a.pixels[i], b.pixels[i]) > tolerance) {
      ++differing;
    }
  }
  return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

}  // namespace engine::sdl
