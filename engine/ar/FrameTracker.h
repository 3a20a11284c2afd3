#pragma once
// The tracking from frame to frame, for every reference picture: tracked or lost, with
// steadied corners (CornerSmoother) and the camera-relative pose they give (SolvePose).
// A picture not tracked is searched for (ImageDetector::Search), one pass of the search
// a frame, so that no frame costs a whole search; once found it is followed from where
// it was (ImageDetector::Follow, much cheaper), and searched for again in a frame in
// which following loses it. It is found in the first frame it is detected in and lost
// after `lostAfter` frames in a row without it.
// No thread of its own: CameraTracker runs it on its worker; tests call it directly.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CameraPicture.h"
#include "engine/ImageTracker.h"
#include "engine/ar/CornerSmoother.h"
#include "engine/ar/ImageDetector.h"
#include "engine/ar/ReferenceImage.h"

namespace engine::ar {

struct TrackedImage {
  std::string name;
  bool tracked = false;
  std::optional<ImagePose> pose;  // while tracked: camera-relative, corners steadied
  Detection detection;            // this frame's own, unsteadied
};

class FrameTracker {
 public:
  struct Settings {
    ImageDetector::Settings detector;
    CornerSmoother::Settings smoother;
    int lostAfter = 2;  // frames in a row without the picture
  };

  explicit FrameTracker(std::vector<ReferenceImage> references);
  FrameTracker(std::vector<ReferenceImage> references, Settings settings);

  // One frame taken at `seconds` (any clock that only goes forward).
  const std::vector<TrackedImage>& Process(const CameraPicture& frame, double seconds);
  const std::vector<TrackedImage>& images() const { return images_; }
  // Everything lost: a new start (the camera was closed and opened again).
  void Reset();
  // How many threads OpenCV may use inside one frame's work (for the whole process).
  static void LimitThreads(int threads);

 private:
  struct State {
    CornerSmoother smoother;
    int misses = 0;
    std::array<Vector2, 4> last{};      // the last frame's measured corners
    std::array<Vector2, 4> velocity{};  // their move from the frame before
  };
  void Measured(std::size_t i, const Detection& found, bool followed, double seconds,
                const CameraPicture& frame);
  void Missed(std::size_t i);
  Settings settings_;
  std::vector<ReferenceImage> references_;
  ImageDetector detector_;
  std::vector<State> states_;
  std::vector<TrackedImage> images_;
  int pass_ = 0;  // the search's next pass
  std::vector<bool> searching_;
};

}  // namespace engine::ar
