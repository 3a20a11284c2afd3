// The print shipped in assets/AR: the tracker's reference is what the generator draws
// (so a change to the drawing is not left unshipped), and the printable page is an A4
// sheet whose print the tracker finds, as a camera would see the sheet on a table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/ImageDetector.h"
#include "engine/ar/PictureFiles.h"
#include "engine/ar/SyntheticView.h"

namespace artest {
namespace {

namespace fs = std::filesystem;
using engine::CameraPicture;
using engine::Vector2;

const fs::path kShipped = fs::path(ZUMI_ASSETS_DIR) / "AR";

double MeanDifference(const CameraPicture& a, const CameraPicture& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int{a.rgb[i]} - int{b.rgb[i]});
  return sum / static_cast<double>(a.rgb.size());
}

// `page` made `factor` times smaller (the mean of each square) and laid on `frame` at `at`.
void LaySmaller(const CameraPicture& page, int factor, CameraPicture& frame, int atX, int atY) {
  for (int y = 0; y < page.height / factor; ++y) {
    for (int x = 0; x < page.width / factor; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy) {
          for (int dx = 0; dx < factor; ++dx) sum += page.at(x * factor + dx, y * factor + dy)[c];
        }
        frame.rgb[(static_cast<std::size_t>(y + atY) * frame.width + x + atX) * 3 + c] =
            static_cast<std::uint8_t>(sum / (factor * factor));
      }
    }
  }
}

TEST(ShippedPrintTest, TheReferenceIsWhatTheGeneratorDraws) {
  const CameraPicture shipped = engine::ar::LoadPicture(kShipped / "PizzaBoxTop.png");
  const CameraPicture drawn = engine::ar::BoxPrint::Reference();
  ASSERT_EQ(shipped.width, drawn.width);
  ASSERT_EQ(shipped.height, drawn.height);
  EXPECT_LT(MeanDifference(shipped, drawn), 1.0)
      << "assets/AR is out of date: draw it again with zumi-boxprint assets/AR";
}

TEST(ShippedPrintTest, ThePageIsA4AndTheTrackerFindsItsPrint) {
  const CameraPicture page = engine::ar::LoadPicture(kShipped / "PizzaBoxPage.png");
  EXPECT_EQ(page.width, 2480) << "210 mm at 300 dpi";
  EXPECT_EQ(page.height, 3508) << "297 mm at 300 dpi";
  // The sheet seen from above on a cluttered table, a seventh of its size.
  const int factor = 7, atX = 150, atY = 10;
  const engine::ar::SyntheticView views(engine::ar::BoxPrint::Reference());
  CameraPicture frame = views.Background(640, 520, 5);
  LaySmaller(page, factor, frame, atX, atY);
  engine::ar::ImageDetector detector({{"PizzaBoxTop", engine::ar::BoxPrint::Reference(), 4.4f}});
  const auto& d = detector.Detect(frame).front();
  ASSERT_TRUE(d.found);
  // Where the print lies on the page: 180 mm wide, in the middle, 40 mm from the top.
  const float side = 180.0f / 25.4f * 300.0f, left = (2480.0f - side) / 2.0f, top = 40.0f / 25.4f * 300.0f;
  const Vector2 expected[4] = {
      {left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}};
  for (int k = 0; k < 4; ++k) {
    const Vector2 at{atX + (expected[k].x + 0.5f) / factor - 0.5f,
                     atY + (expected[k].y + 0.5f) / factor - 0.5f};
    EXPECT_LT(Vector2::Distance(d.corners[k], at), 0.03f * side / factor) << "corner " << k;
  }
}

}  // namespace
}  // namespace artest
