#pragma once
// A short clip of a camera held over a table, for trying the AR view without a camera
// and for the game's own tests: the table alone, the box's print in view at one place,
// the table alone again, the print at another place. The print is small enough to
// stay inside the middle of the frame, which a portrait window shows.

#include <vector>

#include "engine/CameraPicture.h"
#include "engine/Vector2.h"

namespace engine::ar {

struct DemoClip {
  static constexpr double kFps = 15.0;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  // Seconds of each part, in order: nothing, the print at A, nothing, the print at B, nothing.
  static constexpr double kParts[5] = {3.0, 3.5, 3.0, 3.5, 1.0};
  static constexpr Vector2 kPlaceA{0.46f, 0.40f};  // the print's centre, as shares of the frame
  static constexpr Vector2 kPlaceB{0.54f, 0.62f};
  static constexpr float kSize = 0.35f;  // its larger extent over the frame's height

  // Every frame of the clip (the print of BoxPrint::Reference()).
  static std::vector<CameraPicture> Frames();
};

}  // namespace engine::ar
