// Music and applause on the real scene 0, through the taps a player makes.
#include <gtest/gtest.h>

#include <string>

#include "audio/Clips.h"
#include "audio/SoundController.h"
#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Prefs.h"
#include "game/GameManager.h"
#include "runner/Run.h"
#include "scenes/InterfaceLayout.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using Kind = engine::NullAudioBackend::Record::Kind;
using testsupport::SceneFixture;

// The checks draw on two sources. Music is read live through isPlaying, while applause, being a
// one-shot, is read from the records kept by the null audio backend.
class SoundScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.PrepareLaterLaunch();
    ASSERT_TRUE(scene.OpenMenu());
    sound = scene.Get<audio::SoundController>();
    ASSERT_NE(sound, nullptr);
    // Both counters run for the whole test, so helpers compare them with a value taken on entry
    // instead of with fixed numbers.
    runner::Run::NewVopros.Subscribe([this] { ++questions; });
    runner::Run::Death.Subscribe([this] { ++deaths; });
  }

  // One right answer, then a wrong one; back when the result panel is up.
  void PlayOneRightAnswerAndCrash() {
    // With questions at 0 on entry, the helper waits for 1, answers right, waits for 2 and answers
    // wrong. It returns void because the ASSERT macros need that.
    const int asked = questions;
    const int died = deaths;
    ASSERT_TRUE(scene.RunUntil([&] { return questions == asked + 1; }, 20.0f));
    scene.RunFor(1.0f);
    ASSERT_TRUE(scene.TapAnswer(true));
    ASSERT_TRUE(scene.RunUntil([&] { return questions == asked + 2; }, 20.0f));
    scene.RunFor(1.0f);
    ASSERT_TRUE(scene.TapAnswer(false));
    ASSERT_TRUE(scene.RunUntil([&] { return deaths == died + 1; }, 20.0f));
    scene.RunFor(2.0f);
  }

  // Whether the applause source was stopped after its last one-shot.
  bool ApplauseStopped() const {
    // The records are replayed in order and the latest one wins: one-shot, stop, one-shot gives
    // false. With no record for this source the result is false too.
    bool stopped = false;
    for (const auto& record : scene.audio().records()) {
      if (record.source != "APPLODISMENTI") continue;
      if (record.kind == Kind::OneShot) stopped = false;
      if (record.kind == Kind::Stop) stopped = true;
    }
    return stopped;
  }
  bool ApplauseStarted() const { return scene.audio().PlayCount(std::string(audio::clips::Applause)) > 0; }

  // Counting all three tracks lets a test demand exactly one without knowing which one a run
  // picks.
  int GameTracksPlaying() const {
    int playing = 0;
    for (const auto* track : {sound->FIRSTGAME, sound->SECONDGAME, sound->THIRDGAME})
      playing += track->isPlaying() ? 1 : 0;
    return playing;
  }

  SceneFixture scene;
  audio::SoundController* sound = nullptr;
  int questions = 0;
  int deaths = 0;
};

TEST_F(SoundScenarioTest, MusicFollowsTheMenuAndTheRunsAndApplauseEndsWithRestartAndHome) {
  EXPECT_TRUE(sound->FORMENU->isPlaying());
  EXPECT_EQ(GameTracksPlaying(), 0);

  ASSERT_TRUE(scene.StartRun());
  EXPECT_FALSE(sound->FORMENU->isPlaying());
  EXPECT_EQ(GameTracksPlaying(), 1);

  PlayOneRightAnswerAndCrash();
  EXPECT_EQ(GameTracksPlaying(), 0);
  EXPECT_TRUE(ApplauseStarted()) << "a first run that scores is a new record";
  EXPECT_FALSE(ApplauseStopped());

  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::RestartButton));
  scene.RunFor(1.0f);
  EXPECT_TRUE(ApplauseStopped()) << "restart";
  EXPECT_EQ(GameTracksPlaying(), 1);

  // The restarted run ends too, with an answer or without one.
  ASSERT_TRUE(scene.RunUntil([&] { return deaths == 2; }, 60.0f));
  scene.RunFor(2.0f);
  // This adds a one-shot after the stop that the restart caused. Without it ApplauseStopped would
  // already be true and the check after the home tap would prove nothing.
  sound->ApplodismentiOn();  // whatever the panel, applause sounds now
  EXPECT_FALSE(ApplauseStopped());
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::HomeButton));
  scene.RunFor(1.0f);
  EXPECT_TRUE(ApplauseStopped()) << "home";
  EXPECT_TRUE(sound->FORMENU->isPlaying());
  EXPECT_EQ(GameTracksPlaying(), 0);
}

TEST_F(SoundScenarioTest, TheSoundSwitchInTheMenuStoresItsStateAndReports) {
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::MoreButton));  // opens the drawer
  scene.RunFor(1.0f);
  // Drops the events recorded so far, so the names read at the end come from the two taps below.
  scene.analytics().Clear();
  // The object named SoundOn is the one shown while sound is on, so tapping it mutes. The stored
  // value is inverted accordingly: 1 means muted, 0 means audible.
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::SoundOn));
  EXPECT_EQ(engine::Prefs::GetInt("Sound"), 1);
  EXPECT_EQ(sound->FORMENU->volume, 0.0f);
  // Muting sets the volume to 0 and leaves the track running, so unmuting needs no new start.
  EXPECT_TRUE(sound->FORMENU->isPlaying());
  EXPECT_TRUE(sound->SoundOff->activeSelf());
  scene.RunFor(1.0f);  // past the click's interface lock
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::SoundOff));
  EXPECT_EQ(engine::Prefs::GetInt("Sound"), 0);
  EXPECT_EQ(sound->FORMENU->volume, 0.5f);
  const auto names = scene.analytics().Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "SoundOff"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "SoundOn"), names.end());
}

}  // namespace
