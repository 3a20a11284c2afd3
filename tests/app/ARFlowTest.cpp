// The AR view as a player meets it with a camera, here a clip played in its place:
// the game under Xvfb with --camera-file walks into the AR view (--ar-tour), and the
// screenshots show the search panel, the runners standing on the found box, the box
// lost, and the runners on it again where it has moved.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Prefs.h"
#include "engine/ar/DemoClip.h"
#include "engine/ar/FrameSource.h"
#include "engine/sdl/Picture.h"
#include "tests/app/Process.h"
#include "tests/support/Skip.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::ar::DemoClip;
using engine::sdl::Picture;

// Where the runners are drawn: pixels of their four colours (shaded a little) above
// the view's buttons, and their middle.
struct RunnerInk {
  int pixels = 0;
  double x = 0.0;
  double y = 0.0;
};

RunnerInk RunnersIn(const Picture& shot) {
  const int colours[4][3] = {{90, 200, 90}, {70, 140, 250}, {250, 212, 40}, {236, 72, 64}};
  RunnerInk ink;
  const int above = shot.height * 800 / 960;  // the buttons begin there
  for (int y = 0; y < above; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t p = shot.at(x, y);
      const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      for (const auto& c : colours) {
        if (std::abs(r - c[0]) < 36 && std::abs(g - c[1]) < 36 && std::abs(b - c[2]) < 36) {
          ++ink.pixels;
          ink.x += x;
          ink.y += y;
          break;
        }
      }
    }
  }
  if (ink.pixels > 0) {
    ink.x /= ink.pixels;
    ink.y /= ink.pixels;
  }
  return ink;
}

// Where a point of the clip's frame lands in the 540 x 960 window: the frame covers
// it, scaled to its height and cropped at the sides.
engine::Vector2 OnScreen(engine::Vector2 share) {
  const float scale = 960.0f / DemoClip::kHeight;
  const float left = (540.0f - DemoClip::kWidth * scale) / 2;
  return {left + share.x * DemoClip::kWidth * scale, share.y * DemoClip::kHeight * scale};
}

class ARFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = fs::temp_directory_path() / ("zumi-ar-flow-" + std::to_string(getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
  }
  void TearDown() override {
    if (HasFailure()) {
      std::printf("the screenshots are kept in %s\n", dataDir.string().c_str());
      return;
    }
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
  }
  fs::path dataDir;
};

TEST_F(ARFlowTest, UnderXvfbTheBoxIsSearchedFoundLostAndFoundAgainWithTheRunnersOnIt) {
  ZUMI_SKIP_IF(testsupport::MissingProgram("xvfb-run"));
  const fs::path clip = dataDir / "table.avi";
  engine::ar::WriteClip(clip, DemoClip::Frames(), DemoClip::kFps);
  // A player with points enough for all four runners on the box.
  ASSERT_TRUE(engine::Prefs::OpenFile((dataDir / "prefs.sqlite").string()));
  engine::Prefs::SetInt("allScore", 700);
  engine::Prefs::SetInt("BestScore", 700);
  ASSERT_TRUE(engine::Prefs::Save());
  engine::Prefs::OpenInMemory();

  const fs::path prefix = dataDir / "ar.png";
  ProcessOptions options;
  options.deadline = 240s;
  options.dropEnvironment = {"ZUMI_HUB_URL", "ZUMI_WEB_BASE", "ZUMI_CONFIG", "ZUMI_PAYLOAD_KEY",
                             "ASAN_OPTIONS"};
  options.extraEnvironment = {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
  const ProcessResult run =
      RunProcess({"xvfb-run", "-a", "-s", "-screen 0 720x1280x24", ZumiExecutable(), "--data-dir",
                  dataDir.string(), "--camera-file", clip.string(), "--ar-tour", "--speed", "4",
                  "--screenshot", prefix.string(), "--screenshot-at", "ar-search,ar-found,ar-lost,ar-again"},
                 options);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::vector<std::string> expected = {"ar: the AR view", "ar: searching", "ar: found", "ar: lost",
                                             "ar: found again"};
  std::size_t at = 0;
  for (const auto& line : expected) {
    at = run.out.find(line + "\n", at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << run.out;
  }

  RunnerInk ink[4];
  const char* moments[4] = {"ar-search", "ar-found", "ar-lost", "ar-again"};
  for (int i = 0; i < 4; ++i) {
    const fs::path file = dataDir / (std::string("ar-") + moments[i] + ".png");
    ASSERT_TRUE(fs::exists(file)) << run.out;
    const Picture shot = Picture::LoadPng(file);
    ASSERT_EQ(shot.width, 540);
    EXPECT_GE(shot.DistinctColors(), 12) << moments[i] << ": the camera's picture is behind the view";
    ink[i] = RunnersIn(shot);
    std::printf("%s: %d runner pixels around (%.0f, %.0f)\n", moments[i], ink[i].pixels, ink[i].x, ink[i].y);
  }
  EXPECT_LT(ink[0].pixels, 40) << "searching: no runner drawn";
  EXPECT_LT(ink[2].pixels, 40) << "lost: no runner drawn";
  // The runners stand on the box and in front of it: their middle lies within half
  // the box's size of the box's middle.
  const engine::Vector2 boxA = OnScreen(DemoClip::kPlaceA), boxB = OnScreen(DemoClip::kPlaceB);
  const double boxSide = DemoClip::kSize * 960.0;
  for (const auto& [shot, box] : {std::pair{ink[1], boxA}, std::pair{ink[3], boxB}}) {
    EXPECT_GT(shot.pixels, 1500) << "the runners are drawn";
    EXPECT_LT(std::hypot(shot.x - box.x, shot.y - box.y), boxSide / 2) << "at the box";
  }
  // The box moved between the two finds, and the runners with it (the front row of the
  // lower place is partly under the buttons, which lifts the middle found there).
  EXPECT_NEAR(ink[3].x - ink[1].x, boxB.x - boxA.x, 45.0);
  EXPECT_NEAR(ink[3].y - ink[1].y, boxB.y - boxA.y, 70.0);
}

}  // namespace
}  // namespace apptest
