// Tracking over frames: found at once, lost within three frames of leaving, steady
// while the box stands still, keeping up when it moves; the pose from the corners;
// the worker thread with a folder of pictures; the checks of a found quadrilateral.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Log.h"
#include "engine/ar/BoxPrint.h"
#include "engine/ar/CameraTracker.h"
#include "engine/ar/FrameSource.h"
#include "engine/ar/FrameTracker.h"
#include "engine/ar/PictureFiles.h"
#include "engine/ar/PoseSolver.h"
#include "engine/ar/QuadCheck.h"
#include "engine/ar/SyntheticView.h"
#include "tests/ar/PrintReference.h"

namespace artest {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;
using engine::ar::FrameTracker;
using engine::ar::ReferenceImage;
using engine::ar::SyntheticView;
using engine::ar::ViewSpec;

// Gives the same view for any `frame` but for `noiseSeed`: size, tilt, roll and `seed` stay put,
// so two frames differ in their noise alone. Tests change single fields of the result to move, dim
// or remove the print, and whatever they leave alone is then equal from frame to frame.
ViewSpec Still(std::uint32_t frame) {
  ViewSpec v;
  v.size = 0.5f;
  v.tilt = 30.0f;
  v.tiltAxis = 20.0f;
  v.roll = 10.0f;
  v.noise = 4.0f;
  v.seed = 3;
  v.noiseSeed = frame + 1;
  return v;
}

TEST(TrackerTest, FoundAtOnceAndLostWithinThreeFramesAfterItLeaves) {
  const SyntheticView views(Print().picture);
  FrameTracker tracker({Print()});
  // The second argument of `Process` is the frame's time in seconds, here at thirty frames a
  // second.
  for (std::uint32_t i = 0; i < 5; ++i) {
    const auto& images = tracker.Process(views.Render(Still(i)).picture, i / 30.0);
    EXPECT_TRUE(images.front().tracked) << "frame " << i;
  }
  // -1 stands for not lost yet, and the loop ends at the first frame reported untracked. Times run
  // on from the frames above: the last of those was at 4/30 s and the first without the print is
  // at 6/30 s.
  int lostAt = -1;
  for (int i = 1; i <= 6 && lostAt < 0; ++i) {
    ViewSpec gone = Still(100 + i);
    gone.withImage = false;
    if (!tracker.Process(views.Render(gone).picture, (5 + i) / 30.0).front().tracked) lostAt = i;
  }
  // Checked before the upper limit, since a `lostAt` still at -1 would pass `EXPECT_LE`.
  ASSERT_GT(lostAt, 0) << "never lost";
  EXPECT_LE(lostAt, 3);
  EXPECT_FALSE(tracker.images().front().pose.has_value());
  // And found again in the first frame it is back.
  EXPECT_TRUE(tracker.Process(views.Render(Still(200)).picture, 20 / 30.0).front().tracked);
}

// The farthest any corner gets from its own mean over the frames, in the unit of the input. A
// corner at x = 100.0 in one frame and 100.4 in the next has its mean at 100.2 and a spread of
// 0.2. It is a measure of wander only: corners that are steadily in the wrong place give 0, and so
// does an empty list.
float Spread(const std::vector<std::array<Vector2, 4>>& corners) {
  float worst = 0.0f;
  for (int k = 0; k < 4; ++k) {
    Vector2 mean;
    for (const auto& c : corners) mean = mean + c[k] * (1.0f / corners.size());
    for (const auto& c : corners) worst = std::max(worst, Vector2::Distance(c[k], mean));
  }
  return worst;
}

TEST(TrackerTest, SteadyWhileTheBoxStandsStill) {
  // A still box in dim light through a soft lens, the sensor's noise new in every frame.
  const SyntheticView views(Print().picture);
  FrameTracker tracker({Print()});
  // `raw` holds the detection's corners and `steadied` the pose's, taken from the same frames so
  // that their spreads can be compared.
  std::vector<std::array<Vector2, 4>> raw, steadied;
  float worst = 0.0f;
  for (std::uint32_t i = 0; i < 45; ++i) {
    ViewSpec spec = Still(i);
    spec.noise = 8.0f;
    spec.blur = 1.0f;
    spec.gain = 0.6f;
    const auto frame = views.Render(spec);
    const auto& image = tracker.Process(frame.picture, i / 30.0).front();
    ASSERT_TRUE(image.tracked) << "frame " << i;
    // The first half second counts only for being tracked; the spreads are taken over the 30
    // frames from 15 to 44.
    if (i < 15) continue;  // settled
    raw.push_back(image.detection.corners);
    std::array<Vector2, 4> c;
    for (int k = 0; k < 4; ++k) {
      // The pose gives its corners as fractions of the picture, while the detection and the
      // rendered truth are in pixels. Without this scaling the two spreads would not be in the
      // same unit.
      c[k] = {image.pose->corners[k].x * spec.width, image.pose->corners[k].y * spec.height};
      worst = std::max(worst, Vector2::Distance(c[k], frame.corners[k]));
    }
    steadied.push_back(c);
  }
  std::printf(
      "corner wander while still: measured %.3f px, steadied %.3f px; steadied corners within %.3f px of the print's\n",
      Spread(raw), Spread(steadied), worst);
  EXPECT_LT(Spread(raw), 0.5f) << "each frame measured against the reference: no wander";
  EXPECT_LT(Spread(steadied), 0.25f) << "a quarter of a pixel at most";
  // Steadying may not add wander; the thousandth of a pixel allows for rounding on the way through
  // fractions.
  EXPECT_LE(Spread(steadied), Spread(raw) + 1e-3f);
  // The spread alone would pass corners that stand still in the wrong place, so `worst` also holds
  // each one to within a pixel of the rendered corner.
  EXPECT_LT(worst, 1.0f) << "steady, and where the box is";
}

TEST(TrackerTest, KeepsUpWithABoxThatMoves) {
  const SyntheticView views(Print().picture);
  FrameTracker tracker({Print()});
  for (int i = 0; i < 40; ++i) {
    ViewSpec spec = Still(static_cast<std::uint32_t>(i));
    // The centre goes from 0.30 to 0.69 of the picture's width over the 40 frames, so the print is
    // in steady motion in every frame that is measured.
    spec.centre = {0.3f + 0.01f * i, 0.5f};  // 6.4 pixels a frame
    const auto frame = views.Render(spec);
    const auto& image = tracker.Process(frame.picture, i / 30.0).front();
    ASSERT_TRUE(image.tracked) << "frame " << i;
    if (i < 10) continue;
    for (int k = 0; k < 4; ++k) {
      const Vector2 at{image.pose->corners[k].x * spec.width, image.pose->corners[k].y * spec.height};
      // The limit grows with the print's extent in the picture: for an extent of 200 pixels a
      // shown corner may be 8 pixels off, a little over one frame's movement.
      EXPECT_LT(Vector2::Distance(at, frame.corners[k]), 0.04f * frame.extent)
          << "frame " << i << " corner " << k;
    }
  }
}

TEST(TrackerTest, ABoxThatJumpsIsShownWhereItLandsAtOnce) {
  // Farther in one frame than following reaches: found again by the search in that
  // frame, and shown there, not glided toward over the next frames.
  const SyntheticView views(Print().picture);
  FrameTracker tracker({Print()});
  for (int i = 0; i < 8; ++i) {
    ViewSpec spec = Still(static_cast<std::uint32_t>(i));
    spec.centre = i < 5 ? Vector2{0.25f, 0.5f} : Vector2{0.75f, 0.5f};  // 320 px to the right at frame 5
    const auto frame = views.Render(spec);
    const auto& image = tracker.Process(frame.picture, i / 30.0).front();
    // Only frame 5 may go untracked. If it is tracked its corners are checked like the others, and
    // frames 6 and 7 must be tracked and in place, which leaves no room for a glide across the 320
    // pixels.
    if (i == 5 && !image.tracked) continue;  // lost for a frame is fair; shown astray is not
    ASSERT_TRUE(image.tracked) << "frame " << i;
    for (int k = 0; k < 4; ++k) {
      const Vector2 at{image.pose->corners[k].x * spec.width, image.pose->corners[k].y * spec.height};
      EXPECT_LT(Vector2::Distance(at, frame.corners[k]), 0.02f * frame.extent)
          << "frame " << i << " corner " << k;
    }
  }
}

TEST(PoseTest, APrintFacingTheCameraStandsStraightAheadTopEdgeUp) {
  const int w = 640, h = 480;
  // The focal length in pixels for a vertical field of view of 60 degrees: 240 / tan 30° = 415.7.
  const float f = h * 0.5f / std::tan(30.0f * 3.14159265f / 180.0f);
  // Half the print, 2.2 units at a distance of 10, is 415.7 * 2.2 / 10 = 91.5 pixels. The corners
  // are built from this projection, so `SolvePose` has to undo it and arrive at z = 10.
  const float half = f * 2.2f / 10.0f;  // 4.4 units wide, 10 ahead
  const std::array<Vector2, 4> corners = {
      Vector2{w / 2 - half, h / 2 - half}, Vector2{w / 2 + half, h / 2 - half},
      Vector2{w / 2 + half, h / 2 + half}, Vector2{w / 2 - half, h / 2 + half}};
  const auto pose = engine::ar::SolvePose(corners, w, h, 60.0f, 4.4f, 4.4f);
  ASSERT_TRUE(pose.has_value());
  EXPECT_EQ(pose->space, engine::ImagePose::Space::Camera);
  EXPECT_NEAR(pose->position.x, 0.0f, 1e-3f);
  EXPECT_NEAR(pose->position.y, 0.0f, 1e-3f);
  EXPECT_NEAR(pose->position.z, 10.0f, 1e-2f);
  // In its own axes the print lies flat, with up as its normal and forward toward its top edge.
  // Rotating the three unit vectors shows the whole orientation without comparing rotation
  // components. Camera space has y up, unlike the picture's rows, so the top edge comes out at y =
  // +1.
  const Vector3 out = pose->rotation * Vector3::up();       // out of the print: toward the camera
  const Vector3 top = pose->rotation * Vector3::forward();  // toward the print's top edge: up in the picture
  const Vector3 right = pose->rotation * Vector3::right();
  EXPECT_NEAR(out.z, -1.0f, 1e-3f);
  EXPECT_NEAR(top.y, 1.0f, 1e-3f);
  EXPECT_NEAR(right.x, 1.0f, 1e-3f);
  // The corners are handed back as fractions of the picture: (320 - 91.5) / 640 = 0.357 for the
  // top left one.
  EXPECT_NEAR(pose->corners[0].x, (w / 2 - half) / w, 1e-5f);
}

TEST(PoseTest, ATiltedPrintLeansAwayAtItsTop) {
  // The top edge shorter and higher: the print leans back, its top farther away.
  const std::array<Vector2, 4> corners = {Vector2{260, 180}, Vector2{380, 180}, Vector2{420, 320},
                                          Vector2{220, 320}};
  const auto pose = engine::ar::SolvePose(corners, 640, 480, 60.0f, 4.4f, 4.4f);
  ASSERT_TRUE(pose.has_value());
  const Vector3 top = pose->rotation * Vector3::forward();
  EXPECT_GT(top.z, 0.3f) << "the top edge goes away from the camera";
  EXPECT_GT(top.y, 0.0f);
}

// Corners are given in the print's own order: top left, top right, bottom right, bottom left, with
// y growing downward. The order matters as much as the points.
TEST(QuadCheckTest, OnlyAQuadrilateralACameraCanSeeIsTaken) {
  using Q = std::array<Vector2, 4>;
  struct Case {
    const char* what;
    Q corners;
    bool plausible;
  };
  // The mirrored case has the very points of the square, wound the other way round, and the bow
  // tie has them with two swapped so that edges cross. The dot is 5 pixels a side, and the sliver
  // some 400 pixels long but only 12 to 15 high. In the one that is not convex the third corner is
  // pulled inside the line between its neighbours.
  const Case cases[] = {
      {"a square", {Vector2{100, 100}, {300, 100}, {300, 300}, {100, 300}}, true},
      {"tilted, perspective", {Vector2{150, 120}, {330, 110}, {380, 330}, {90, 300}}, true},
      {"mirrored", {Vector2{300, 100}, {100, 100}, {100, 300}, {300, 300}}, false},
      {"folded (a bow tie)", {Vector2{100, 100}, {300, 300}, {300, 100}, {100, 300}}, false},
      {"a dot", {Vector2{100, 100}, {105, 100}, {105, 105}, {100, 105}}, false},
      {"a sliver", {Vector2{100, 100}, {500, 110}, {505, 125}, {100, 112}}, false},
      {"not convex", {Vector2{100, 100}, {300, 100}, {150, 150}, {100, 300}}, false},
      {"not a number", {Vector2{NAN, 100}, {300, 100}, {300, 300}, {100, 300}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ar::PlausibleQuad(c.corners, 640, 480), c.plausible) << c.what;
  }
}

// Gives each test a folder of 16 pictures to be played as a camera. The print is in frames 4 to 9
// only, so a run through the folder sees it come and go and ends on six frames without it.
class CameraTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("zumi-ar-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    const SyntheticView views(Print().picture);
    for (int i = 0; i < 16; ++i) {
      ViewSpec spec = Still(static_cast<std::uint32_t>(i));
      spec.withImage = i >= 4 && i < 10;
      char name[32];
      // Padded with zeros so that the order of the names is the order of the frames; unpadded,
      // frame10 would sort before frame2.
      std::snprintf(name, sizeof name, "frame%03d.png", i);
      engine::ar::SavePicture(views.Render(spec).picture, folder / name);
    }
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed clean-up does not fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

TEST_F(CameraTrackerTest, TheWorkerTracksAFolderAndTheMainThreadSeesItFrameByFrame) {
  engine::ar::CameraTracker::Settings settings;
  // Without looping the source comes to its end, which is what the wait below looks for; the
  // deadline is there in case it never does.
  settings.loop = false;
  engine::ar::CameraTracker tracker(engine::ar::FramesFromFile(folder, 30.0), {Print()}, settings);
  tracker.BeginFrame();
  EXPECT_EQ(tracker.Picture(), nullptr) << "nothing read before the view is on";
  EXPECT_EQ(tracker.status().frames, 0u);

  tracker.SetRunning(true);
  bool seen = false, lostAfter = false;
  std::uint64_t lastSequence = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!tracker.status().ended && std::chrono::steady_clock::now() < deadline) {
    tracker.BeginFrame();  // what a frame of the game does
    if (const auto picture = tracker.Picture()) {
      // The loop turns about every 5 ms while frames come every 33 ms, so the same picture is met
      // several times. The sequence may therefore repeat, but it must not go back.
      EXPECT_GE(picture->sequence, lastSequence);
      lastSequence = picture->sequence;
      EXPECT_EQ(picture->width, 640);
    }
    if (tracker.IsTracked("PizzaBoxTop")) {
      seen = true;
      const auto pose = tracker.PoseOf("PizzaBoxTop");
      ASSERT_TRUE(pose.has_value());
      EXPECT_GT(pose->position.z, 0.0f) << "in front of the camera";
    } else if (seen) {
      lostAfter = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The worker may finish between the loop's last `BeginFrame` and the look at `ended`. One more
  // call brings its last result over before the final state is checked.
  tracker.BeginFrame();
  ASSERT_TRUE(tracker.status().ended) << tracker.status().error;
  EXPECT_EQ(tracker.status().frames, 16u);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(lostAfter || !tracker.IsTracked("PizzaBoxTop"));
  EXPECT_FALSE(tracker.IsTracked("PizzaBoxTop")) << "the last frames have no print";
  EXPECT_FALSE(tracker.IsTracked("SomethingElse"));

  tracker.SetRunning(false);
  EXPECT_EQ(tracker.Picture(), nullptr) << "off: no picture of the last time";
}

// A file played at the game's speed: every frame still comes, that many times sooner. At its own
// rate this one lasts 16 s.
TEST_F(CameraTrackerTest, AFileAtTheGamesSpeedPlaysEveryFrameThatManyTimesSooner) {
  engine::ar::CameraTracker::Settings settings;
  settings.loop = false;
  // Sixteen pictures at one a second, played 16 times as fast, take about 1 s. The limit of 8 s
  // below leaves room for a slow machine and is still half of what the file's own rate would need.
  settings.fileRate = 16.0;
  engine::ar::CameraTracker tracker(engine::ar::FramesFromFile(folder, 1.0), {Print()}, settings);
  tracker.SetRunning(true);
  const auto started = std::chrono::steady_clock::now();
  bool seen = false;
  while (!tracker.status().ended && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
    tracker.BeginFrame();
    seen = seen || tracker.IsTracked("PizzaBoxTop");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(tracker.status().ended) << tracker.status().error;
  EXPECT_EQ(tracker.status().frames, 16u);
  EXPECT_TRUE(seen);
  EXPECT_LT(seconds, 8.0) << "the file played at its own rate";
}

TEST_F(CameraTrackerTest, SwitchedOffItReadsNothingAndAFileGoesOnWhereItWas) {
  engine::ar::CameraTracker tracker(engine::ar::FramesFromFile(folder, 30.0), {Print()});
  tracker.SetRunning(true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // No `BeginFrame` is called in this test: the worker reads on its own, and `status()` shows its
  // count without it.
  while (tracker.status().frames < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  tracker.SetRunning(false);
  // A frame under way ends (slowly on a busy machine); then nothing more is read.
  std::uint64_t stopped = tracker.status().frames;
  // Reads the count every 300 ms until two readings agree, for 15 s at most, so that a slow frame
  // still being finished is not taken for reading while switched off.
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t now = tracker.status().frames;
    if (now == stopped) break;
    stopped = now;
  }
  // At 30 frames a second some 15 more frames would come in this half second if the worker were
  // still reading.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tracker.status().frames, stopped);
  tracker.SetRunning(true);
  // The count goes on from `stopped` and does not start again at zero. The deadline is still the
  // one set at the start, so both waits share its 30 s.
  while (tracker.status().frames < stopped + 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(tracker.status().frames, stopped + 2);
}

// A camera that stops giving pictures after a few (unplugged) and works again.
class FlakyCamera : public engine::ar::FrameSource {
 public:
  bool Open() override {
    ++opens;
    return true;
  }
  void Close() override {}
  bool Read(engine::CameraPicture& into) override {
    // Only the third read fails. `reads` is not set back by `Open`, so the fourth, after a new
    // opening, gives pictures again.
    if (++reads == 3) {
      error_ = "the camera gave no picture";
      return false;
    }
    into = frame;
    // Stands in for the time a camera takes per picture, so the worker does not spin through
    // reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  std::string description() const override { return "flaky camera"; }
  engine::CameraPicture frame = SyntheticView(Print().picture).Render(Still(1)).picture;
  // Atomic because the worker thread counts while the test's thread reads.
  std::atomic<int> opens{0};
  std::atomic<int> reads{0};
};

TEST(CameraFailureTest, ACameraThatStopsIsOpenedAgain) {
  auto flaky = std::make_unique<FlakyCamera>();
  // The tracker takes ownership in the next line; this reference stays good only as long as the
  // tracker keeps the source.
  FlakyCamera& camera = *flaky;
  engine::ar::CameraTracker tracker(std::move(flaky), {Print()});
  tracker.SetRunning(true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Six reads are two good ones, the failed one and three more, which can only come if the tracker
  // went on after the failure.
  while (camera.reads < 6 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(camera.reads.load(), 6) << "it went on after the failure";
  EXPECT_GE(camera.opens.load(), 2);
  // A camera's failure is not an end, unlike a file that has run out.
  EXPECT_FALSE(tracker.status().ended);
  tracker.BeginFrame();
  EXPECT_TRUE(engine::Log::Contains("AR camera: the camera gave no picture"));
}

TEST(FrameSourceTest, MissingOrUnreadableFilesSayWhy) {
  auto missing = engine::ar::FramesFromFile("/nonexistent/clip.avi");
  EXPECT_FALSE(missing->Open());
  EXPECT_NE(missing->error().find("/nonexistent/clip.avi"), std::string::npos);

  const fs::path empty = fs::temp_directory_path() / ("zumi-ar-empty-" + std::to_string(getpid()));
  // A folder that exists but holds nothing must fail on opening, not open and then give no frames.
  fs::create_directories(empty);
  auto none = engine::ar::FramesFromFile(empty);
  EXPECT_FALSE(none->Open());
  EXPECT_NE(none->error().find("no pictures"), std::string::npos);
  fs::remove_all(empty);

  const fs::path notAVideo =
      fs::temp_directory_path() / ("zumi-ar-text-" + std::to_string(getpid()) + ".avi");
  { std::ofstream(notAVideo) << "not a video"; }
  // The stream above is a temporary and already closed, so the text is on disk before the source
  // looks at it.
  auto text = engine::ar::FramesFromFile(notAVideo);
  EXPECT_FALSE(text->Open());
  EXPECT_NE(text->error().find("cannot play"), std::string::npos) << text->error();
  fs::remove(notAVideo);

  // A single picture reports by exception, where a frame source returns false and keeps the reason
  // in `error()`.
  EXPECT_THROW(engine::ar::LoadPicture("/nonexistent/print.png"), engine::ar::ArError);
}

TEST(FrameSourceTest, AClipWrittenPlaysBackFrameByFrameAtItsRate) {
  const fs::path clip = fs::temp_directory_path() / ("zumi-ar-clip-" + std::to_string(getpid()) + ".avi");
  const SyntheticView views(Print().picture);
  std::vector<engine::CameraPicture> frames;
  for (std::uint32_t i = 0; i < 6; ++i) frames.push_back(views.Render(Still(i)).picture);
  engine::ar::WriteClip(clip, frames, 15.0);
  auto source = engine::ar::FramesFromFile(clip);
  ASSERT_TRUE(source->Open()) << source->error();
  EXPECT_DOUBLE_EQ(source->framesPerSecond(), 15.0);
  engine::CameraPicture picture;
  int read = 0;
  while (source->Read(picture)) ++read;
  EXPECT_EQ(read, 6);
  // Looked at after the seventh `Read` has returned false, so a read at the end must leave the
  // picture's size as it was.
  EXPECT_EQ(picture.width, 640);
  // A source that has run out can be wound back and read again without another `Open`.
  ASSERT_TRUE(source->Rewind());
  EXPECT_TRUE(source->Read(picture));
  fs::remove(clip);
}

}  // namespace
}  // namespace artest
