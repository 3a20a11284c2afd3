#include "engine/ar/FrameTracker.h"

#include <opencv2/core.hpp>

#include "engine/ar/PoseSolver.h"

namespace engine::ar {

FrameTracker::FrameTracker(std::vector<ReferenceImage> references) : FrameTracker(std::move(references), Settings{}) {}

FrameTracker::FrameTracker(std::vector<ReferenceImage> references, Settings settings)
    : settings_(settings), references_(std::move(references)), detector_(references_, settings.detector) {
  states_.resize(references_.size(), State{CornerSmoother(settings.smoother), 0});
  images_.resize(references_.size());
  for (std::size_t i = 0; i < references_.size(); ++i) {
    images_[i].name = references_[i].name;
  }
}

void FrameTracker::LimitThreads(int threads) { cv::setNumThreads(threads); }

void FrameTracker::Reset() {
  for (std::size_t i = 0; i < images_.size(); ++i) {
    images_[i].tracked = false;
    images_[i].pose.reset();
    images_[i].detection = {};
    states_[i].misses = 0;
  }
}

const std::vector<TrackedImage>& FrameTracker::Process(const CameraPicture& frame, double seconds) {
  const std::vector<Detection>& found = detector_.Detect(frame);
  for (std::size_t i = 0; i < images_.size(); ++i) {
    TrackedImage& image = images_[i];
    State& state = states_[i];
    image.detection = found[i];
    if (!found[i].found) {
      if (image.tracked && ++state.misses >= settings_.lostAfter) {
        image.tracked = false;
        image.pose.reset();
      }
      continue;  // a frame or so without it: it keeps its last pose
    }
    state.misses = 0;
    if (!image.tracked) {
      state.smoother.Reset(found[i].corners, seconds);
    } else {
      state.smoother.Filter(found[i].corners, seconds);
    }
    const ReferenceImage& reference = references_[i];
    auto pose = SolvePose(state.smoother.corners(), frame.width, frame.height, frame.verticalFov, reference.width,
                          reference.height());
    if (pose) {
      image.tracked = true;
      image.pose = pose;
    }
  }
  return images_;
}

}  // namespace engine::ar
