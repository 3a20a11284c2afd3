// The detector on made-up camera frames: the box's print laid into cluttered
// backgrounds at every tilt, size and lighting a player's camera gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/ImageDetector.h"
#include "engine/ar/SyntheticView.h"
#include "tests/ar/PrintReference.h"

namespace artest {
namespace {

using engine::ar::Detection;
using engine::ar::ImageDetector;
using engine::ar::ReferenceImage;
using engine::ar::SyntheticFrame;
using engine::ar::SyntheticView;
using engine::ar::ViewSpec;

// The same tables in both builds (a smaller one under the sanitizers would judge the
// 95 % on too few views); OpenCV itself is not instrumented, so they cost about the same.
// Each table is played in kGroups groups that run side by side, each held to the whole
// table's bar: the views and frames are the same, drawn from one random sequence.
constexpr int kViews = 400;
constexpr int kEmptyFrames = 500;
constexpr int kGroups = 10;

float CornerError(const Detection& d, const SyntheticFrame& f) {
  float worst = 0.0f;
  for (int i = 0; i < 4; ++i) {
    worst = std::max(worst, engine::Vector2::Distance(d.corners[i], f.corners[i]));
  }
  return worst / f.extent;
}

// A random view within what the tracker promises: up to 60 degrees, 20 % to 100 %.
ViewSpec RandomView(std::mt19937& random, int index) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  ViewSpec v;
  v.size = 0.2f + 0.8f * unit(random);
  v.tilt = 60.0f * unit(random);
  v.tiltAxis = 360.0f * unit(random);
  v.roll = 360.0f * unit(random);
  v.centre = {unit(random), unit(random)};
  v.blur = 1.2f * unit(random);
  v.noise = 8.0f * unit(random);
  v.gain = 0.55f + 0.85f * unit(random);
  v.bias = -25.0f + 50.0f * unit(random);
  v.shade = -30.0f + 60.0f * unit(random);
  v.seed = static_cast<std::uint32_t>(1000 + index);
  return v;
}

// The views of one group: the `index`th of `groups` equal stretches of the `count` views that
// `seed` draws, each with its index in the whole table.
std::vector<std::pair<int, ViewSpec>> GroupOf(std::uint32_t seed, int firstIndex, int count, int group) {
  std::mt19937 random(seed);
  const int per = count / kGroups;
  std::vector<std::pair<int, ViewSpec>> views;
  for (int i = 0; i < (group + 1) * per; ++i) {
    ViewSpec spec = RandomView(random, firstIndex + i);
    if (i >= group * per) views.emplace_back(i, spec);
  }
  return views;
}

class DetectorTest : public ::testing::TestWithParam<int> {};

TEST_P(DetectorTest, FindsThePrintAtEveryTiltSizeAndLight) {
  const ReferenceImage& print = Print();
  const SyntheticView views(print.picture);
  ImageDetector detector({print});
  const auto group = GroupOf(20261225, 0, kViews, GetParam());
  const int count = static_cast<int>(group.size());
  int found = 0, accurate = 0;
  std::vector<std::string> misses;
  for (const auto& [index, spec] : group) {
    const SyntheticFrame frame = views.Render(spec);
    const Detection& d = detector.Detect(frame.picture).front();
    if (d.found) {
      ++found;
      const float error = CornerError(d, frame);
      if (error <= 0.03f) {
        ++accurate;
        continue;
      }
    }
    misses.push_back("view " + std::to_string(index) + ": size " + std::to_string(spec.size) + " tilt " +
                     std::to_string(spec.tilt) + " blur " + std::to_string(spec.blur) + " gain " +
                     std::to_string(spec.gain) + " m " + std::to_string(d.matches) + " in " +
                     std::to_string(d.inliers) + (d.found ? " (inaccurate)" : ""));
  }
  std::string why;
  for (const auto& m : misses) why += m + "\n";
  RecordProperty("found", found);
  RecordProperty("accurate", accurate);
  std::printf("views %d to %d: found %d of %d, corners within 3 %%: %d\n", group.front().first,
              group.back().first, found, count, accurate);
  EXPECT_GE(accurate, count * 95 / 100)
      << "found " << found << " of " << count << ", accurate " << accurate << "\n"
      << why;
}

TEST_P(DetectorTest, NeverSeesThePrintInFramesWithoutIt) {
  const ReferenceImage& print = Print();
  const SyntheticView views(print.picture);
  ImageDetector detector({print});
  const auto group = GroupOf(7, 50000, kEmptyFrames, GetParam());
  int seen = 0;
  for (auto [index, spec] : group) {
    spec.withImage = false;
    if (detector.Detect(views.Render(spec).picture).front().found) {
      ++seen;
      std::printf("frame %d: seen\n", index);
    }
  }
  std::printf("false detections in frames %d to %d without the print: %d\n", group.front().first,
              group.back().first, seen);
  EXPECT_EQ(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(, DetectorTest, ::testing::Range(0, kGroups));

}  // namespace
}  // namespace artest
