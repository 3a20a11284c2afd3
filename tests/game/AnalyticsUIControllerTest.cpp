/*
 * Calls the reporting operations of the UI controller and checks which event each one sends and
 * that it leaves at once. The second half plays the reward video for a given time, closes it and
 * checks which of two events is reported to both services. A FacebookManager has to exist for
 * this, because social reports are dropped without one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analytics/FacebookManager.h"
#include "audio/Clips.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/VideoPlayer.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "AnalyticsFixture.h"

namespace {

using analyticstest::AnalyticsFixture;
using screens::UIController;
using Names = std::vector<std::string>;

class UIControllerAnalyticsTest : public AnalyticsFixture {
 protected:
  // The base set-up goes first because it resets the engine, so the objects here have to be
  // created after it.
  void SetUp() override {
    AnalyticsFixture::SetUp();
    engine::GameObject::Create("FacebookManager").AddComponent<analytics::FacebookManager>();
    ui = &engine::GameObject::Create("UIController").AddComponent<UIController>();
  }

  UIController* ui = nullptr;
};

// Plain UI events go to the mobile service alone, without parameters. The refresh operation
// reports under the same name as the rating itself, so those two rows expect the same event.
TEST_F(UIControllerAnalyticsTest, EachReportingOperationReportsItsEventAndSendsAtOnce) {
  struct Case {
    std::function<void(UIController&)> report;
    const char* event;
  };
  const Case cases[] = {
      {[](UIController& c) { c.SendEventRavadevo(); }, "Ravadevo"},
      {[](UIController& c) { c.SendEventARRavadevo(); }, "ARRavadevo"},
      {[](UIController& c) { c.SendEventZumiRating(); }, "ZumiRating"},
      {[](UIController& c) { c.SendEventRefreshZumiRating(); }, "ZumiRating"},
      {[](UIController& c) { c.SendEventRules(); }, "Rules"},
      {[](UIController& c) { c.SendEventInfo(); }, "Info"},
      {[](UIController& c) { c.SendEventSoundOn(); }, "SoundOn"},
      {[](UIController& c) { c.SendEventSoundOff(); }, "SoundOff"},
      {[](UIController& c) { c.SendEventStartTheGame(); }, "StartTheGame"},
      {[](UIController& c) { c.SendEventRestartTheGame(); }, "RestartTheGame"},
      {[](UIController& c) { c.SendEventUpdateApp(); }, "UpdateApp"},
      {[](UIController& c) { c.SendEventReconnect(); }, "Reconnect"},
      {[](UIController& c) { c.SendEventTouchedBlockCanvas(); }, "TouchedBlockCanvas"},
  };
  for (const Case& c : cases) {
    // Cleared per row, so that one entry and one flush are the exact expectation each time.
    mobile->Clear();
    c.report(*ui);
    const auto entries = mobile->Entries();
    ASSERT_EQ(entries.size(), 1u) << c.event;
    EXPECT_EQ(entries[0].name, c.event);
    EXPECT_TRUE(entries[0].params.empty());
    EXPECT_TRUE(entries[0].sent) << c.event;  // the buffer went out at once
    EXPECT_EQ(mobile->Flushes(), 1u);
  }
  EXPECT_TRUE(social->Names().empty());
}

struct VideoCase {
  float seconds;
  const char* event;
};

class RewardVideoReportTest : public UIControllerAnalyticsTest,
                              public ::testing::WithParamInterface<VideoCase> {};

TEST_P(RewardVideoReportTest, ClosingTheVideoReportsHowMuchWasWatched) {
  auto& player = engine::GameObject::Create("videoPlayer").AddComponent<engine::VideoPlayer>();
  player.clip = std::string(audio::clips::RewardVideo);
  // Length in seconds times 30 frames per second gives the clip's frame count.
  player.frameCount = static_cast<long long>(audio::clips::RewardVideoSeconds * 30);
  ui->videoPlayer = &player;
  ui->PlayVideo();
  // Ticks of 0.02 seconds make 50 per second, so 15 seconds take 750 ticks and 30 seconds take
  // 1500.
  const int frames = static_cast<int>(GetParam().seconds * 50);
  for (int frame = 0; frame < frames; ++frame) engine::Engine::Tick(0.02f);
  // Closing is what triggers the report, so the watched time has to be played before this call.
  ui->CanvasWithVideoOff();
  EXPECT_EQ(social->Names(), Names{GetParam().event});
  EXPECT_TRUE(social->Entries()[0].params.empty());
  EXPECT_EQ(mobile->Names(), Names{GetParam().event});
  EXPECT_TRUE(mobile->Entries()[0].sent);
}

// Each value becomes a test of its own with a new fixture, so the second run sees no events of the
// first.
INSTANTIATE_TEST_SUITE_P(Seconds, RewardVideoReportTest,
                         ::testing::Values(VideoCase{15.0f, "Watched the non-full ad"},
                                           VideoCase{30.0f, "Watched the full ad"}));

}  // namespace
