// Following a found print from frame to frame (ImageDetector::Follow): a guess some
// pixels off is made exact against the reference, not against the last frame, so the
// corners neither wander nor drift; a print that is no longer where the guess says
// is not followed onto the table; a print partly out of the frame is still followed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/FrameTracker.h"
#include "engine/ar/ImageDetector.h"
#include "engine/ar/SyntheticView.h"
#include "tests/ar/PrintReference.h"

namespace artest {
namespace {

using engine::Vector2;
using engine::ar::ImageDetector;
using engine::ar::ReferenceImage;
using engine::ar::SyntheticFrame;
using engine::ar::SyntheticView;
using engine::ar::ViewSpec;
using Corners = std::array<Vector2, 4>;

float WorstError(const Corners& found, const Corners& truth) {
  float worst = 0.0f;
  for (int k = 0; k < 4; ++k) worst = std::max(worst, Vector2::Distance(found[k], truth[k]));
  return worst;
}

// The true corners moved, grown and turned about their middle: a guess as the last
// frame would give it.
Corners Off(const Corners& c, Vector2 shift, float grow, float degrees) {
  Vector2 middle;
  for (const auto& p : c) middle = middle + p * 0.25f;
  const float a = degrees * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
  Corners out;
  for (int k = 0; k < 4; ++k) {
    const Vector2 d = (c[k] - middle) * grow;
    out[k] = middle + Vector2{d.x * ca - d.y * sa, d.x * sa + d.y * ca} + shift;
  }
  return out;
}

ViewSpec View(int width, int height, float size, float tilt) {
  ViewSpec v;
  v.width = width;
  v.height = height;
  v.size = size;
  v.tilt = tilt;
  v.tiltAxis = 70.0f;
  v.roll = 25.0f;
  v.blur = 0.8f;
  v.noise = 6.0f;
  v.gain = 0.7f;
  v.bias = 15.0f;
  v.seed = 11;
  return v;
}

TEST(FollowTest, AGuessSomePixelsOffIsMadeExact) {
  const SyntheticView views(Print().picture);
  ImageDetector detector({Print()});
  struct Case {
    const char* what;
    ViewSpec view;
    Vector2 shift;
    float grow, degrees;
    float pixels;  // the corners' error at most
  };
  const Case cases[] = {
      {"still", View(640, 480, 0.5f, 30.0f), {0, 0}, 1.0f, 0.0f, 0.3f},
      {"moved 12 px", View(640, 480, 0.5f, 30.0f), {12, -7}, 1.0f, 0.0f, 0.3f},
      {"nearer by 6 %, turned 4 degrees", View(640, 480, 0.5f, 30.0f), {3, 2}, 1.06f, 4.0f, 0.3f},
      {"small and steep", View(640, 480, 0.22f, 55.0f), {4, 3}, 0.97f, 2.0f, 1.0f},
      {"filling the frame", View(640, 480, 1.0f, 10.0f), {10, 0}, 1.03f, -3.0f, 0.3f},
      {"1280 x 720", View(1280, 720, 0.4f, 40.0f), {15, 10}, 1.04f, 3.0f, 0.3f},
  };
  for (const Case& c : cases) {
    const SyntheticFrame frame = views.Render(c.view);
    detector.Take(frame.picture);
    const auto d = detector.Follow(0, Off(frame.corners, c.shift, c.grow, c.degrees));
    ASSERT_TRUE(d.found) << c.what << " (correlation " << d.correlation << ")";
    const float error = WorstError(d.corners, frame.corners);
    std::printf("%s: corners within %.3f px (the print %.0f px)\n", c.what, error, frame.extent);
    EXPECT_LT(error, c.pixels) << c.what;
  }
}

TEST(FollowTest, APrintNoLongerThereIsNotFollowedOntoTheTable) {
  const SyntheticView views(Print().picture);
  ImageDetector detector({Print()});
  const SyntheticFrame was = views.Render(View(640, 480, 0.5f, 30.0f));
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    ViewSpec gone = View(640, 480, 0.5f, 30.0f);
    gone.withImage = false;
    gone.seed = seed;
    detector.Take(views.Render(gone).picture);
    EXPECT_FALSE(detector.Follow(0, was.corners).found) << "clutter " << seed;
  }
  // Moved farther than a frame's step can take it: lost (and then searched for), or
  // followed to where it really is, never left on the table in between.
  ViewSpec far = View(640, 480, 0.5f, 30.0f);
  far.centre = {0.85f, 0.5f};
  const SyntheticFrame moved = views.Render(far);
  detector.Take(moved.picture);
  const auto d = detector.Follow(0, Off(was.corners, {-20, 0}, 1.0f, 0.0f));
  if (d.found) {
    EXPECT_LT(WorstError(d.corners, moved.corners), 1.0f);
  }
}

TEST(FollowTest, APrintPartlyOutOfTheFrameIsStillFollowed) {
  const SyntheticView views(Print().picture);
  ImageDetector detector({Print()});
  // The scene 800 px wide, of which the camera sees the left 640: the print lies
  // across the frame's right edge.
  ViewSpec spec = View(800, 480, 0.6f, 20.0f);
  spec.centre = {0.8f, 0.5f};
  const SyntheticFrame whole = views.Render(spec);
  engine::CameraPicture seen;
  seen.width = 640;
  seen.height = 480;
  for (int y = 0; y < 480; ++y) {
    const auto* row = whole.picture.rgb.data() + static_cast<std::size_t>(y) * 800 * 3;
    seen.rgb.insert(seen.rgb.end(), row, row + 640 * 3);
  }
  float beyond = 0.0f;
  for (const auto& c : whole.corners) beyond = std::max(beyond, c.x - 640.0f);
  ASSERT_GT(beyond, 60.0f) << "a part of the print is outside";
  detector.Take(seen);
  const auto d = detector.Follow(0, Off(whole.corners, {5, -4}, 1.02f, 1.0f));
  ASSERT_TRUE(d.found) << "correlation " << d.correlation;
  for (int k = 0; k < 4; ++k) {
    // The corners in view exact; those beyond the edge told from the part in view.
    const bool inView = whole.corners[k].x < 640.0f;
    EXPECT_LT(Vector2::Distance(d.corners[k], whole.corners[k]), inView ? 0.5f : 0.01f * whole.extent)
        << "corner " << k;
  }
}

TEST(FollowTest, AFarPrintIsFoundWithinTheSearchsPasses) {
  // One pass of the search a frame: a print a fifth of the frame is found by the pass
  // that enlarges the frame, at the latest in the frame after the first.
  const SyntheticView views(Print().picture);
  engine::ar::FrameTracker tracker({Print()});
  int foundAt = -1;
  for (int i = 0; i < ImageDetector::kPasses && foundAt < 0; ++i) {
    ViewSpec spec = View(640, 480, 0.21f, 35.0f);
    spec.noiseSeed = static_cast<std::uint32_t>(i + 1);
    const SyntheticFrame frame = views.Render(spec);
    const auto& image = tracker.Process(frame.picture, i / 30.0).front();
    if (image.tracked) {
      foundAt = i;
      EXPECT_LT(WorstError(image.detection.corners, frame.corners), 0.03f * frame.extent);
    }
  }
  EXPECT_GE(foundAt, 0) << "not found within " << ImageDetector::kPasses << " frames";
}

TEST(FollowTest, ALargeFrameIsSearchedSmallerButItsCornersAreExactAtFullSize) {
  const SyntheticView views(Print().picture);
  ImageDetector detector({Print()});
  for (const float size : {0.25f, 0.6f}) {
    const SyntheticFrame frame = views.Render(View(1280, 720, size, 35.0f));
    const auto& d = detector.Detect(frame.picture).front();
    ASSERT_TRUE(d.found) << "size " << size;
    EXPECT_LT(WorstError(d.corners, frame.corners), 0.5f) << "size " << size;
  }
}

}  // namespace
}  // namespace artest
