// The real scene 0 drawn as the window draws it: the runner through its states, the
// track, and the reward video's canvas with its picture and sound.

#include <gtest/gtest.h>

#include <memory>

#include "app/VideoPicture.h"
#include "app/WorldLooks.h"
#include "audio/Clips.h"
#include "engine/Animator.h"
#include "engine/AudioBackend.h"
#include "engine/SceneManager.h"
#include "engine/VideoPlayer.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/FrameRenderer.h"
#include "engine/sdl/Picture.h"
#include "runner/Run.h"
#include "screens/UIController.h"
#include "tests/support/SceneFixture.h"

namespace apptest {
namespace {

using engine::sdl::Picture;

// Draws the scene with the app's own backdrop, looks and video painter. Draw takes the whole
// frame; DrawWorld leaves out the interface, so that a moving widget cannot account for a
// difference between two pictures of the world.
class SceneDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::sdl::Display::Options options;
    options.offscreen = true;
    display = std::make_unique<engine::sdl::Display>(options);
    renderer = std::make_unique<engine::sdl::FrameRenderer>(*display);
    // The hooks are set before any test draws.
    renderer->backdrop = app::DrawBackdrop;
    renderer->ui().SetVideoPainter(app::PaintRewardVideo);
    scene.PrepareLaterLaunch();
    ASSERT_TRUE(scene.OpenMenu());
  }
  Picture Draw() {
    renderer->Render(app::LookOf, nullptr, 0.0f);
    return Picture::Of(*display);
  }
  Picture DrawWorld() {
    const auto camera = engine::sdl::FindCamera(engine::SceneManager::GetActiveScene());
    // A scene without a camera is drawn from a default one rather than ending the test.
    renderer->RenderScene(engine::SceneManager::GetActiveScene(), camera.value_or(engine::sdl::Camera3D{}),
                          app::LookOf);
    return Picture::Of(*display);
  }

  // Declared first and so destroyed last, after the renderer and the display.
  testsupport::SceneFixture scene;
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::FrameRenderer> renderer;
};

TEST_F(SceneDrawingTest, TheRunnersStatesLookDifferent) {
  ASSERT_TRUE(scene.StartRun());
  scene.RunFor(2.0f);
  auto* animator = scene.Find("RunnerZumi")->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  const char* states[] = {"Ride", "ObstacleR", "OBSTACLELEFT", "Bad Finish"};
  std::vector<Picture> looks;
  for (const char* state : states) {
    // No time passes between the pictures, so the track stands still and the runner's state is
    // what differs.
    animator->Play(state, 0.5f);
    looks.push_back(DrawWorld());
  }
  for (std::size_t i = 0; i < looks.size(); ++i) {
    // Starting at i + 1 compares each pair once: four states give six pairs.
    for (std::size_t j = i + 1; j < looks.size(); ++j) {
      EXPECT_GT(Picture::Difference(looks[i], looks[j]), 0.002) << states[i] << " and " << states[j];
    }
  }
}

TEST_F(SceneDrawingTest, TheTrackComesTowardTheRunnerDuringARun) {
  ASSERT_TRUE(scene.StartRun());
  scene.RunFor(1.0f);
  // One second into the run and then two, with the runner's controls left alone in between.
  const Picture before = DrawWorld();
  scene.RunFor(1.0f);
  const Picture after = DrawWorld();
  EXPECT_GT(Picture::Difference(before, after), 0.01) << "the tiles, gates and barriers moved";
}

TEST_F(SceneDrawingTest, TheRewardVideoShowsItsMovingPictureWithItsSound) {
  screens::UIController* ui = scene.Get<screens::UIController>();
  ASSERT_NE(ui, nullptr);
  ui->CanvasWithVideoOn();
  ui->PlayVideo();
  scene.RunFor(1.0f);
  // Checked before the pictures, so that a video that never started fails here and not as a still
  // picture.
  ASSERT_TRUE(ui->videoPlayer->isPlaying());
  const Picture first = Draw();
  scene.RunFor(1.0f);
  const Picture second = Draw();
  EXPECT_GT(Picture::Difference(first, second), 0.01) << "the picture moves";
  // A flat fill would have one colour; ten or more call for a real picture.
  EXPECT_GE(first.DistinctColors(), 10);
  EXPECT_GT(scene.audio().PlayCount(std::string(audio::clips::RewardVideo)), 0) << "the clip's sound plays";

  ui->videoPlayer->Stop();
  // One step and one draw follow the stop before the audio records are read.
  scene.Step();
  Draw();
  bool stopped = false;
  for (const auto& record : scene.audio().records()) {
    // Both the kind and the source must match, so the end of another sound does not count.
    stopped = stopped || (record.kind == engine::NullAudioBackend::Record::Kind::Stop &&
                          record.source == "VideoSoundtrack");
  }
  EXPECT_TRUE(stopped) << "the sound ends with the video";
}

}  // namespace
}  // namespace apptest
