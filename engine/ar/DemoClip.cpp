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
      spec.tilt = 20.0f;  // lying on the table, seen from above and in front
      spec.tiltAxis = 0.0f;
      spec.roll = -6.0f;
      spec.noise = 3.0f;
      spec.blur = 0.6f;
      spec.seed = 7;                                           // one table ...
      spec.noiseSeed = static_cast<std::uint32_t>(frame + 1);  // ... and a sensor's noise, new in every frame
      spec.grey = true;
      frames.push_back(view.Render(spec).picture);
    }
  }
  return frames;
}

}  // namespace engine::ar
