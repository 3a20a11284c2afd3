/*
 * Holds a screenshot or image as packed pixels and offers the file access and measures for
 * checking it. LoadPng and Of fill a picture; Scaled and Paste build new images from existing
 * ones, and the remaining methods count or compare colours. The code relies on pixels holding
 * width x height entries without row padding, since positions are computed from the width. The
 * counting and comparing methods look at red, green and blue and leave alpha out.
 */
#include "engine/sdl/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "engine/sdl/Display.h"

namespace engine::sdl {
namespace {

// The largest single-channel difference, not a sum. The shifts stop at 16, so alpha is ignored:
// 0xFF102030 against 0xFF102840 differs by 0, 8 and 16, which gives 16.
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    worst = std::max(worst,
                     std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

}  // namespace

void Picture::SavePng(const std::filesystem::path& file) const {
  // The surface borrows the pixel memory instead of copying it, so freeing it leaves the picture
  // intact. SDL wants a non-const pointer, hence the cast; saving only reads.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), width,
                                                            height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) {
    throw DisplayError(std::string("picture surface: ") + SDL_GetError());
  }
  if (file.has_parent_path()) {
    // A folder that cannot be made is not reported here; the save below then fails and throws with
    // the file name.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
  }
  const int rc = IMG_SavePNG(surface, file.string().c_str());
  // Freed before the result is checked, so the throwing path does not leak the surface.
  SDL_FreeSurface(surface);
  if (rc != 0) {
    throw DisplayError("saving " + file.string() + ": " + IMG_GetError());
  }
}

Picture Picture::Scaled(int w, int h) const {
  Picture out;
  out.width = std::max(w, 1);
  out.height = std::max(h, 1);
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF000000u);
  for (int y = 0; y < out.height; ++y) {
    // Source rows y0 up to but not including y1 feed one output row. Shrinking 5 to 2 takes 0-1
    // and 2-4, so nothing is skipped or counted twice. When enlarging, the range could be empty;
    // the minimum of one pixel repeats source pixels and keeps n above zero.
    const int y0 = y * height / out.height;
    const int y1 = std::max(y0 + 1, (y + 1) * height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * width / out.width;
      const int x1 = std::max(x0 + 1, (x + 1) * width / out.width);
      std::uint64_t sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint32_t p = at(sx, sy);
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
        }
      }
      const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      // The mean is rounded down per channel, and the result is opaque whatever alpha the source
      // had.
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          0xFF000000u | static_cast<std::uint32_t>((sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n));
    }
  }
  return out;
}

// Replaces pixels, alpha included, without blending. The position may be negative: a picture 10
// wide at x -3 shows its columns 3 to 9 in columns 0 to 6.
void Picture::Paste(const Picture& other, int x, int y) {
  for (int oy = 0; oy < other.height; ++oy) {
    for (int ox = 0; ox < other.width; ++ox) {
      const int tx = x + ox;
      const int ty = y + oy;
      if (tx >= 0 && ty >= 0 && tx < width && ty < height) {
        pixels[static_cast<std::size_t>(ty) * width + tx] = other.at(ox, oy);
      }
    }
  }
}

Picture Picture::LoadPng(const std::filesystem::path& file) {
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (loaded == nullptr) {
    throw DisplayError("cannot read " + file.string() + ": " + IMG_GetError());
  }
  // Converting to one format lets the rows be copied as 0xAARRGGBB values whatever the file
  // stored.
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
    // Pitch is the row length in bytes and may include padding, so rows are copied one by one
    // rather than as a single block.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             y * argb->pitch);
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
    // Keeps the top five bits of each channel and drops alpha. The values 0 to 7 fall together,
    // while 7 and 8 count as different colours.
    ++counts[(p >> 3) & 0x1F1F1F];
  }
  // For 1920 x 1080 and a share of 0.001 this is 2073.6, so a colour needs 2074 pixels to count.
  const double needed = share * static_cast<double>(pixels.size());
  return static_cast<int>(
      std::count_if(counts.begin(), counts.end(), [&](const auto& c) { return c.second >= needed; }));
}

int Picture::InkIn(int x, int y, int w, int h, std::uint32_t background, int tolerance) const {
  int ink = 0;
  // The rectangle is cut to the picture first, so one lying outside gives 0. A difference equal to
  // the tolerance is not ink: with 40, ink starts at 41.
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
  // Pictures of different size count as wholly different, and so do two empty ones, which also
  // avoids dividing by zero. In a 100 x 100 pair, 25 differing pixels give 0.0025.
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
