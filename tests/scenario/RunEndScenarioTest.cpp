// Run ends on the real scene 0: the score saved and submitted, the result
// panel with or without applause, the rate prompt, the restart, and the way
// through no attempts and the reward video.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "audio/Clips.h"
#include "engine/Animator.h"
#include "engine/AudioBackend.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "game/GameManager.h"
#include "wire/PayloadCipher.h"
#include "quiz/QuizView.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Prefs;
using game::GameManager;
using scenes::InterfaceNames;
using shared::Statistic;
using testsupport::SceneFixture;

class RunEndScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.PrepareLaterLaunch(); }

  void OpenMenu() {
    scene.Load();
    // A tick interval of a day keeps the period countdown from ticking during a test, so the calls
    // and totals come from the run alone.
    scene.gameManager()->tickInterval = std::chrono::hours(24);
    ASSERT_TRUE(scene.OpenMenu());
  }

  // A run that scores `points` and then crashes on a wrong answer; true once its result is up.
  bool PlayRunOf(float points) {
    // A run that could not be lost returns false at once, and the caller's ASSERT stops the test
    // before it reads panels that never came up.
    if (!scene.LoseRun(points)) return false;
    scene.RunFor(scenes::InterfaceStyle::CrashViewSeconds + 0.5f);  // the crash, then the panel comes in
    return true;
  }
  int Applause() const { return scene.audio().PlayCount(std::string(audio::clips::Applause)); }
  screens::UIController& Ui() const { return *scene.uiController(); }

  SceneFixture scene;
};

TEST_F(RunEndScenarioTest, FirstRunOf120PointsIsARecordOutsideTheTopTen) {
  OpenMenu();  // place 15, "TOPScore" 300
  // Forgets the calls made while the menu opened, so the counts below belong to this run and its
  // restart.
  scene.hub.ClearCalls();
  ASSERT_TRUE(PlayRunOf(120.0f));

  EXPECT_EQ(Prefs::GetInt(GameManager::kBestScoreKey), 120);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 120);
  const auto submissions = scene.hub.CallsTo("SetScore");
  // Both submissions carry the whole total of 120, not a share of it. The first argument is JSON
  // text that holds the score as a float (120.0), the second the encrypted text of the whole
  // number (120).
  ASSERT_EQ(submissions.size(), 2u);
  const std::string key = shared::BuildSettings::Current().payloadKey;
  for (const auto& call : submissions) {
    EXPECT_NE(call.arguments.at(0).get<std::string>().find(R"("Score":120.0)"), std::string::npos);
    EXPECT_EQ(call.arguments.at(1), wire::EncryptString(key, "120"));
  }
  // 120 points beat the phone's own best but not the 300 of "TOPScore", so the plain record panel
  // comes up and the top ten one stays off.
  EXPECT_EQ(Ui().ResultRecord->TriggerCount("on"), 1);
  EXPECT_EQ(Ui().ResultRecordTop10->TriggerCount("on"), 0);
  EXPECT_EQ(Applause(), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kFirstDeathKey), 1);
  // One more than the 300 of "TOPScore". The 120 points just scored are not subtracted from it.
  EXPECT_EQ(Ui().DoHalyavnoyPizzaCountResultRecord->text, "301");
  EXPECT_EQ(Ui().CurrentRatingInRestartMenuResult->text, "120");

  // Restart: one more attempt, the applause stops, the panel closes.
  ASSERT_TRUE(scene.Tap(InterfaceNames::RestartButton));
  ASSERT_TRUE(scene.RunUntil([] { return Statistic::isGameStart && Statistic::Speed > 0.0f; }, 3.0f));
  scene.RunFor(0.2f);
  // One attempt for the first run and one for the restart, since the calls were cleared before
  // both.
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 2u);
  EXPECT_EQ(Ui().ResultRecord->TriggerCount("off"), 1);
  EXPECT_EQ(scene.gameManager()->GameScore.GetTotalScore(), 0);
}

TEST_F(RunEndScenarioTest, RecordInsideTheTopTenShowsTheTopTenPanel) {
  // With the top ten's score at 100, a run of 120 passes it. Both answers are set before the menu
  // opens, so whatever the launch reads already has them.
  scene.hub.Answer("TOPScore", 100.0);
  scene.hub.Answer("GetRating", 8);
  OpenMenu();
  ASSERT_TRUE(PlayRunOf(120.0f));
  EXPECT_EQ(Ui().ResultRecordTop10->TriggerCount("on"), 1);
  EXPECT_EQ(Applause(), 1);
  // The plain record panel raised this count to 1 in the test above; the top ten panel leaves it
  // alone.
  EXPECT_EQ(Prefs::GetInt(GameManager::kFirstDeathKey), 0);
}

TEST_F(RunEndScenarioTest, RatePromptComesOnceAfterThreeRecordPanels) {
  // Starts from three panels already counted. This run shows the prompt and moves the count on to
  // 4.
  Prefs::SetInt(GameManager::kFirstDeathKey, 3);
  OpenMenu();
  ASSERT_TRUE(PlayRunOf(0.0f));
  EXPECT_EQ(Ui().Ocenka->TriggerCount("on"), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kFirstDeathKey), 4);

  // The result waits behind the prompt: its "on" trigger is checked only once the prompt has been
  // answered.
  ASSERT_TRUE(scene.Tap(InterfaceNames::BadOcenkaButton));
  scene.RunFor(0.5f);
  EXPECT_EQ(Ui().Result->TriggerCount("on"), 1);
  EXPECT_EQ(Applause(), 1);
}

TEST_F(RunEndScenarioTest, NoAttemptsThenAWatchedVideoStartsTheRun) {
  scene.hub.Answer("GetAttemps", 0);
  OpenMenu();
  ASSERT_TRUE(scene.Tap(InterfaceNames::PlayButton));
  // The two waits, 0.5 s and then 0.2 s more, bracket the panel's delay of 0.6 s: still off at the
  // first check, on at the second.
  scene.RunFor(0.5f);
  EXPECT_EQ(Ui().Attempts->TriggerCount("on"), 0);
  scene.RunFor(0.2f);
  EXPECT_EQ(Ui().Attempts->TriggerCount("on"), 1);  // after 0.6 s
  scene.RunFor(0.5f);

  ASSERT_TRUE(scene.Tap("WatchAdd"));
  scene.RunFor(0.2f);
  EXPECT_EQ(Ui().VideoPlayer->TriggerCount("CanvasWithVideoOn"), 1);
  EXPECT_EQ(scene.hub.CountOf("ReduceAdsAttempt"), 1u);

  scene.RunFor(10.2f);  // the close button shows after 10 s
  // The hub's answer is scripted, so the attempt the video earns has to be put in by hand before
  // the close button is tapped.
  scene.hub.Answer("GetAttemps", 1);
  ASSERT_TRUE(scene.Tap("ButtonOfCLoseAdd"));
  ASSERT_TRUE(scene.RunUntil([] { return Statistic::isGameStart && Statistic::Speed > 0.0f; }, 3.0f));
  EXPECT_EQ(scene.hub.CountOf("AugmentAttempt"), 1u);
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 1u);
  // The count goes 0, 1 with the video, and 0 again as the run takes it.
  EXPECT_EQ(GameManager::Attempts, 0);  // the video's attempt went into this run
}

TEST_F(RunEndScenarioTest, RunEndingWhileTheServerIsUnreachableKeepsTheScoreAndShowsAResult) {
  OpenMenu();
  ASSERT_TRUE(scene.StartRun());
  // The connection goes after the run has started, so the start itself still works and only the
  // run's end meets a dead hub.
  scene.hub.Drop();
  // Points are added directly, 75 with a coefficient of 1, so the expected score does not depend
  // on how fast a question is answered.
  scene.gameManager()->GameScore.AddScore(75.0f, 1.0f);
  ASSERT_TRUE(scene.RunUntil([&] { return scene.quizView()->QuestionIsOn; }, 30.0f));
  ASSERT_TRUE(scene.TapAnswer(false));
  ASSERT_TRUE(scene.RunUntil([&] { return scene.ResultsShown() == 1; }, 30.0f));
  EXPECT_EQ(Prefs::GetInt(GameManager::kBestScoreKey), 75);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 75);
  EXPECT_EQ(Ui().ResultRecordTop10->TriggerCount("on"), 1);  // no server numbers: p stays 0
  // Nothing reaches the hub; the 75 points are kept in the phone's preferences.
  EXPECT_EQ(scene.hub.CountOf("SetScore"), 0u);
  ASSERT_TRUE(scene.WaitForResults());
  EXPECT_FALSE(Statistic::isGameStart);

  // Home still works, and the lost-connection notice takes over in the menu.
  ASSERT_TRUE(scene.Tap(InterfaceNames::HomeButton));
  scene.RunFor(1.0f);
  EXPECT_TRUE(Ui().ZumiIdle->activeSelf());
  EXPECT_EQ(Ui().BedaSinternetom->GetComponent<engine::Animator>()->TriggerCount("on"), 1);
}

}  // namespace
