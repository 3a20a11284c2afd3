#pragma once
// Finds reference pictures in camera frames, and follows them once found.
//
// Searching: ORB features of the frame matched against each picture's (nearest two,
// the better clearly better, by locality-sensitive hashing), a homography fitted to
// the matches (USAC), its corners checked for sense (QuadCheck), then made exact and
// confirmed by PlanarAligner at the frame's full size. A frame taller than
// `searchHeight` is searched made smaller. The search has two passes: the frame's
// own size and below (a picture near the camera), and the frame enlarged (a picture
// far off, a fifth of the frame). Detect makes both in one frame; a tracker that
// must keep each frame's cost low makes one pass a frame (Search).
//
// Following: where a picture was in the last frame is enough to find it in this one
// (PlanarAligner alone), at a fraction of a search's cost.
//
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
  int matches = 0;                   // search: matches that passed the ratio test
  int inliers = 0;                   // search: of those, the ones the homography keeps
  float correlation = 0.0f;          // of the frame, warped by the corners, with the picture
};

class ImageDetector {
 public:
  struct Settings {
    int searchHeight = 480;  // a taller frame is searched made this tall
    int nearFeatures = 500;  // pass 0: the frame's size and 7 levels below, 1.2 times apart
    int nearLevels = 8;
    int farFeatures = 400;  // pass 1: the frame 1.44 and 1.2 times enlarged
    int fastThreshold = 16;
    int referenceFeatures = 2500;
    int referenceLevels = 12;   // the reference's pyramid: found down to a seventh of its size
    float tiltedViews = 50.0f;  // degrees of the tilted views learned besides the facing one
    float ratio = 0.8f;         // nearest match over second nearest, at most
    int minInliers = 15;
    float minInlierShare = 0.25f;
    float ransacPixels = 4.0f;  // of the searched frame
    int ransacIterations = 500;
    int alignPasses = 2;
    QuadLimits limits;
  };
  static constexpr int kPasses = 2;

  explicit ImageDetector(const std::vector<ReferenceImage>& references);
  ImageDetector(const std::vector<ReferenceImage>& references, Settings settings);
  ~ImageDetector();
  ImageDetector(const ImageDetector&) = delete;
  ImageDetector& operator=(const ImageDetector&) = delete;

  // The whole search of one frame (both passes): one detection per reference, in
  // their order; valid until the next call.
  const std::vector<Detection>& Detect(const CameraPicture& frame);

  // The frame the calls below work on (kept until the next Take).
  void Take(const CameraPicture& frame);
  // One pass of the search (0 or 1) for the references `wanted` marks (all when
  // empty); the others' detections are left not found.
  const std::vector<Detection>& Search(int pass, const std::vector<bool>& wanted = {});
  // The reference near where `expected` says (its corners in the last frame, or
  // where they are likely now).
  Detection Follow(std::size_t reference, const std::array<Vector2, 4>& expected);

  std::size_t referenceCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ar
