#include "engine/ar/DemoClip.h"

#include <cmath>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/SyntheticView.h"

namespace engine::ar {

std::vector<CameraPicture> DemoClip::Frames() {
  const SyntheticView view(BoxPrint::Reference());
  std::vector<CameraPicture> frames;
  int frame = 0;
  for (int part = 0; part < 5; ++part) {
    const int count = static_cast<int>(std::lround(kParts[part] * kFps));
    for (int i = 0; i < count; ++i, ++frame) {
      ViewSpec spec;
      spec.width = kWidth;
      spec.height = kHeight;
      spec.withImage = part == 1 || part == 3;
      spec.size = kSize;
      spec.centre = part == 1 ? kPlaceA : kPlaceB;
      spec.tilt = part == 1 ? 25.0f : 15.0f;
      spec.tiltAxis = 0.0f;
      spec.roll = part == 1 ? 8.0f : -12.0f;
      spec.noise = 3.0f;
      spec.blur = 0.6f;
      spec.seed = 7;  // one table; the noise changes...
      SyntheticFrame made = view.Render(spec);
      // ... from frame to frame, like a sensor's.
      for (std::size_t k = static_cast<std::size_t>(frame) % 97; k < made.picture.rgb.size(); k += 97) {
        made.picture.rgb[k] = static_cast<std::uint8_t>(made.picture.rgb[k] ^ 1u);
      }
      frames.push_back(std::move(made.picture));
    }
  }
  return frames;
}

}  // namespace engine::ar
