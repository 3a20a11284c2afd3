/*
 * Carries each reference picture from frame to frame. Process gives the frame to the detector,
 * follows the tracked pictures from their predicted corners, and spends one search pass on those
 * that were not followed. Measured turns found corners into a steadied pose, and Missed counts the
 * frames without any. The lists of references, states, images and search marks share one index.
 */
#include "engine/ar/FrameTracker.h"

#include <opencv2/core.hpp>

#include "engine/ar/PoseSolver.h"

namespace engine::ar {

FrameTracker::FrameTracker(std::vector<ReferenceImage> references)
    : FrameTracker(std::move(references), Settings{}) {}

// The detector is built from the member references_, since the parameter has been moved from by
// then. This needs references_ to stay declared before detector_.
FrameTracker::FrameTracker(std::vector<ReferenceImage> references, Settings settings)
    : settings_(settings), references_(std::move(references)), detector_(references_, settings.detector) {
  states_.resize(references_.size(), State{CornerSmoother(settings.smoother)});
  images_.resize(references_.size());
  searching_.resize(references_.size());
  for (std::size_t i = 0; i < references_.size(); ++i) {
    images_[i].name = references_[i].name;
  }
}

void FrameTracker::LimitThreads(int threads) { cv::setNumThreads(threads); }

// Smoothers, last corners and velocities may stay: with `tracked` false, the next Measured starts
// them afresh.
void FrameTracker::Reset() {
  for (std::size_t i = 0; i < images_.size(); ++i) {
    images_[i].tracked = false;
    images_[i].pose.reset();
    images_[i].detection = {};
    states_[i].misses = 0;
  }
  pass_ = 0;
}

void FrameTracker::Missed(std::size_t i) {
  TrackedImage& image = images_[i];
  // With lostAfter 2, the first miss leaves the picture tracked with its old pose and the second
  // drops it.
  if (image.tracked && ++states_[i].misses >= settings_.lostAfter) {
    image.tracked = false;
    image.pose.reset();
  }
  // A frame or so without it: it keeps its last pose.
}

void FrameTracker::Measured(std::size_t i, const Detection& found, bool followed, double seconds,
                            const CameraPicture& frame) {
  TrackedImage& image = images_[i];
  State& state = states_[i];
  if (!image.tracked || !followed) {
    // Found by a search: new, or gone farther than following could go. No gliding there.
    state.smoother.Reset(found.corners, seconds);
    state.velocity = {};
  } else {
    state.smoother.Filter(found.corners, seconds);
    for (int k = 0; k < 4; ++k) {
      // After a miss, `last` is more than one frame old and the difference would overstate the
      // speed, so it counts as standing still. Must run before `last` and `misses` are updated
      // below.
      state.velocity[k] = state.misses == 0 ? found.corners[k] - state.last[k] : Vector2{};
    }
  }
  state.last = found.corners;
  state.misses = 0;
  const ReferenceImage& reference = references_[i];
  auto pose = SolvePose(state.smoother.corners(), frame.width, frame.height, frame.verticalFov,
                        reference.width, reference.height());
  // Without a pose, a new picture stays untracked and is searched for again in the next frame; a
  // tracked one keeps its earlier pose.
  if (pose) {
    image.tracked = true;
    image.pose = pose;
  }
}

const std::vector<TrackedImage>& FrameTracker::Process(const CameraPicture& frame, double seconds) {
  detector_.Take(frame);
  bool search = false;
  for (std::size_t i = 0; i < images_.size(); ++i) {
    TrackedImage& image = images_[i];
    searching_[i] = true;
    image.detection = {};
    if (!image.tracked) {
      continue;
    }
    // Where it is likely now: where it was, moved on as it moved the frame before.
    const State& state = states_[i];
    std::array<Vector2, 4> expected;
    // A corner last seen at x = 100 that had moved by 4 is expected at 104.
    for (int k = 0; k < 4; ++k) expected[k] = state.last[k] + state.velocity[k];
    image.detection = detector_.Follow(i, expected);
    if (image.detection.found) {
      Measured(i, image.detection, true, seconds, frame);
      searching_[i] = false;
    }
  }
  for (std::size_t i = 0; i < images_.size(); ++i) search = search || searching_[i];
  if (!search) {
    return images_;
  }
  const std::vector<Detection>& found = detector_.Search(pass_, searching_);
  // Moves on only in frames that search, so passes 0 and 1 alternate even when followed frames lie
  // between them.
  pass_ = (pass_ + 1) % ImageDetector::kPasses;
  for (std::size_t i = 0; i < images_.size(); ++i) {
    if (!searching_[i]) {
      continue;
    }
    if (found[i].found) {
      images_[i].detection = found[i];
      Measured(i, found[i], false, seconds, frame);
    } else {
      if (!images_[i].tracked) images_[i].detection = found[i];  // else the failed follow's
      Missed(i);
    }
  }
  return images_;
}

}  // namespace engine::ar
