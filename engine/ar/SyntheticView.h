#pragma once
// Camera frames made up from a reference picture: the picture laid into a cluttered
// background at a chosen size, tilt, turn and place, with blur, noise and lighting.
// Tests, benchmarks and the demonstration clips are made of these; the true corners
// come with every frame.

#include <array>
#include <cstdint>

#include "engine/CameraPicture.h"
#include "engine/Vector2.h"

namespace engine::ar {

struct ViewSpec {
  int width = 640;
  int height = 480;
  bool withImage = true;
  float size = 0.5f;            // the picture's larger extent over the frame's shorter side
  float tilt = 0.0f;            // degrees away from facing the camera
  float tiltAxis = 0.0f;        // degrees: the direction, in the picture, of the axis it tilts about
  float roll = 0.0f;            // degrees: turned in its own plane
  Vector2 centre{0.5f, 0.5f};   // where it lies, as a share of the frame (kept inside it)
  float blur = 0.0f;            // sigma of a Gaussian blur, pixels
  float noise = 0.0f;           // sigma of the sensor noise, levels of 255
  float gain = 1.0f;            // lighting: brightness times this ...
  float bias = 0.0f;            // ... plus this (levels)
  float shade = 0.0f;           // a brightness slope across the frame, levels from middle to edge
  std::uint32_t seed = 1;       // the background's clutter (and the noise, unless noiseSeed)
  bool grey = false;            // the clutter in greys (a table, not a room: nothing of the runners' colours)
  std::uint32_t noiseSeed = 0;  // the noise of one frame of a still view; 0: from `seed`
};

struct SyntheticFrame {
  CameraPicture picture;
  // Where the picture's corners lie, in pixels: top left, top right, bottom right,
  // bottom left (none when the view was asked without the print).
  std::array<Vector2, 4> corners{};
  float extent = 0.0f;  // the picture's larger extent in the frame, pixels
};

class SyntheticView {
 public:
  explicit SyntheticView(CameraPicture reference);
  SyntheticFrame Render(const ViewSpec& spec) const;
  // A background alone (what Render draws behind the picture).
  CameraPicture Background(int width, int height, std::uint32_t seed) const;

 private:
  CameraPicture reference_;
};

}  // namespace engine::ar
