#pragma once
// One picture from a camera (or a file standing in for one): 8-bit RGB, row by row.
// A tracking source hands the latest one to the main thread, where the AR view draws
// it behind the scene.

#include <cstdint>
#include <vector>

namespace engine {

struct CameraPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
  std::uint64_t sequence = 0;     // counts the camera's frames: a new number, a new picture
  float verticalFov = 60.0f;      // degrees the picture spans from top to bottom

  bool empty() const {
    return width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3;
  }
  const std::uint8_t* at(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

}  // namespace engine
