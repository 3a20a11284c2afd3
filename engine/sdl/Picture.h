#pragma once
// A frame as plain pixels (0xAARRGGBB, row by row): read back from the display or
// loaded from a PNG file, with the few measures tests and tools ask of a screenshot.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/Color.h"

namespace engine::sdl {

class Display;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  // Throws DisplayError when the file cannot be read as an image.
  static Picture LoadPng(const std::filesystem::path& file);
  static Picture Of(const Display& display);
  // Writes the picture as a PNG file (folders made as needed); throws DisplayError.
  void SavePng(const std::filesystem::path& file) const;
  // The picture shrunk to `w` x `h`, each pixel the mean of the ones it covers.
  Picture Scaled(int w, int h) const;
  // Copies `other` in with its top-left corner at (x, y), clipped to this picture.
  void Paste(const Picture& other, int x, int y);

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  Color colorAt(int x, int y) const;
  // Colours that cover at least `share` of the picture, counted in steps of 1/32 a channel.
  int DistinctColors(double share = 0.001) const;
  // Pixels within a rectangle that differ from `background` by more than `tolerance` (0..255 a channel).
  int InkIn(int x, int y, int w, int h, std::uint32_t background, int tolerance = 40) const;
  // The share of pixels (0..1) that differ by more than `tolerance` between two pictures of one size.
  static double Difference(const Picture& a, const Picture& b, int tolerance = 24);
};

}  // namespace engine::sdl
