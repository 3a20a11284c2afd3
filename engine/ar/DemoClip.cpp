#include "engine/ar/DemoClip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <future>
#include <thread>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/SyntheticView.h"

namespace engine::ar {

std::vector<CameraPicture> DemoClip::Frames() {
  std::vector<ViewSpec> specs;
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
      specs.push_back(spec);
    }
  }
  // Each frame is drawn on its own: a few threads take every n-th.
  const SyntheticView view(BoxPrint::Reference());
  std::vector<CameraPicture> frames(specs.size());
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::future<void>> drawn;
  for (std::size_t t = 0; t < threads; ++t) {
    drawn.push_back(std::async(std::launch::async, [&, t] {
      for (std::size_t i = t; i < specs.size(); i += threads) frames[i] = view.Render(specs[i]).picture;
    }));
  }
  for (auto& d : drawn) d.get();
  return frames;
}

}  // namespace engine::ar
