#pragma once
// Finds reference pictures in one camera frame: ORB features of the frame matched
// against each picture's (nearest two, the better clearly better), a homography fitted
// to the matches with RANSAC, and the corners it gives checked for sense (QuadCheck).
// One frame at a time and no memory of the last: the tracking over frames is FrameTracker's.

#include <array>
#include <memory>
#include <vector>

#include "engine/CameraPicture.h"
#include "engine/Vector2.h"
#include "engine/ar/QuadCheck.h"
#include "engine/ar/ReferenceImage.h"

namespace engine::ar {

struct Detection {
  bool found = false;
  std::array<Vector2, 4> corners{};  // pixels: top left, top right, bottom right, bottom left
  int matches = 0;                   // matches that passed the ratio test
  int inliers = 0;                   // of those, the ones the homography keeps
};

class ImageDetector {
 public:
  struct Settings {
    int frameFeatures = 1000;
    int fastThreshold = 16;
    int enlargedLevels = 2;  // pyramid levels above the frame's size (1.2 and 1.44 times)
    // A picture found smaller than this (its larger extent, pixels) is looked at again
    // in a close-up of its place, enlarged, for corners to a pixel.
    float closeUpBelow = 300.0f;
    int referenceFeatures = 2500;
    int referenceLevels = 12;  // the reference's pyramid: found down to a seventh of its size
    float tiltedViews = 50.0f;  // degrees of the tilted views learned besides the facing one
    float ratio = 0.8f;        // nearest match over second nearest, at most
    int minInliers = 15;
    float minInlierShare = 0.25f;
    float ransacPixels = 4.0f;
    int ransacIterations = 2000;  // fewer leave worse fits standing: corners wander
    QuadLimits limits;
  };

  explicit ImageDetector(const std::vector<ReferenceImage>& references);
  ImageDetector(const std::vector<ReferenceImage>& references, Settings settings);
  ~ImageDetector();
  ImageDetector(const ImageDetector&) = delete;
  ImageDetector& operator=(const ImageDetector&) = delete;

  // One detection per reference, in their order; valid until the next call.
  const std::vector<Detection>& Detect(const CameraPicture& frame);
  std::size_t referenceCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ar
