// The launch and the menu on the real scene 0: the greeting of the first
// launch, the connection at once on a later one, the menu's displays, a start
// and the way home.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using game::GameManager;
using scenes::InterfaceNames;
using shared::Statistic;
using testsupport::SceneFixture;

// Each test scripts the server first, then calls Load(), then drives the scene by taps and game
// time; answers that the launch itself reads have to be in place before Load().
class MenuScenarioTest : public ::testing::Test {
 protected:
  // Loads scene 0 with the rating timer slowed right down: the countdowns then
  // move only when a test says so.
  void Load() {
    scene.Load();
    scene.gameManager()->tickInterval = std::chrono::hours(24);
  }

  // GoogleTest builds a new fixture object for each TEST_F, so scripted answers and recorded calls
  // held here do not carry over to the next test.
  SceneFixture scene;
};

TEST_F(MenuScenarioTest, FirstLaunchGreetsAndConnectsWhenTheGreetingCloses) {
  scene.ScriptNoQuestionDownload();
  Load();
  // Twelve seconds with no tap show that the launch does not connect by itself: the start count is
  // still 0 below, and no connection failure is logged.
  scene.RunFor(12.0f);
  screens::UIController& ui = *scene.uiController();
  EXPECT_EQ(ui.PrivetFirst->TriggerCount("on"), 1);
  EXPECT_EQ(engine::Prefs::GetInt(GameManager::kFirstLanguageKey), 1);
  EXPECT_EQ(engine::Prefs::GetInt(GameManager::kTotalScoreKey), 0);
  EXPECT_EQ(scene.hub.StartCount(), 0);
  EXPECT_FALSE(scene.LogContains(GameManager::kNoConnectionLog));

  ASSERT_TRUE(scene.Tap(InterfaceNames::PrivetFirstButton));
  ASSERT_TRUE(scene.RunUntil([&] { return scene.gameManager()->chikibamboni; }, 2.0f));
  EXPECT_EQ(scene.hub.StartCount(), 1);
  EXPECT_EQ(scene.hub.CountOf("Registration"), 1u);
  scene.RunFor(0.5f);  // the first fetch finishes
}

TEST_F(MenuScenarioTest, LaterLaunchOpensTheMenuWithTheServersNumbers) {
  scene.PrepareLaterLaunch();
  scene.hub.Answer("GetAttemps", 2);
  // The server's time is in milliseconds: 12 * 60000 + 5000 = 725000, which the menu must show as
  // 12 minutes and 5 seconds.
  scene.hub.Answer("GetTimeForAttempts", 12 * 60000 + 5000);
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  const screens::UIController& ui = *scene.uiController();
  EXPECT_EQ(ui.PrivetFirst->TriggerCount("on"), 0);
  EXPECT_EQ(scene.hub.StartCount(), 1);
  EXPECT_TRUE(ui.NewStartPanel->gameObject().activeSelf());
  EXPECT_FALSE(ui.LoadServer->activeSelf());
  scene.RunFor(0.1f);
  EXPECT_EQ(ui.RatingInMenu->text, "15 из 250");
  EXPECT_EQ(ui.AtemmptsInMenu->text, "2 из 5");
  EXPECT_EQ(ui.timetoattemption->text, "12м, 5с");
  EXPECT_EQ(ui.DoHalyavnoyPizzaCountInMenu->text, "301");
  EXPECT_EQ(ui.TimerToDayZInTopTen->text, "3д, 0ч, 0мин");
}

TEST_F(MenuScenarioTest, PlayStartsARunThatSpendsAnAttemptAndHomeComesBack) {
  scene.PrepareLaterLaunch();
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  // Opening the menu already made server calls. Forgetting them here lets the counts below cover
  // the start of the run alone.
  scene.hub.ClearCalls();
  ASSERT_TRUE(scene.StartRun());
  EXPECT_EQ(scene.hub.CountOf("TOPScore"), 1u);
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 1u);
  EXPECT_EQ(Statistic::Speed, 3.0f);

  ASSERT_TRUE(scene.RunUntil([&] { return scene.quizView()->QuestionIsOn; }, 30.0f));
  ASSERT_TRUE(scene.TapAnswer(false));
  // Both flags are needed: InRestartPanel alone can already be true while the run end still waits
  // for the server.
  ASSERT_TRUE(scene.RunUntil([] { return Statistic::InRestartPanel && !Statistic::isGameStart; }, 30.0f));

  // Changed only after the launch showed its own rating, so the 7 in the menu proves that the
  // number was fetched again.
  scene.hub.Answer("GetRating", 7);
  ASSERT_TRUE(scene.WaitForResults());  // the result panel comes in
  ASSERT_TRUE(scene.Tap(InterfaceNames::HomeButton));
  scene.RunFor(1.0f);
  EXPECT_FALSE(Statistic::InRestartPanel);
  EXPECT_TRUE(scene.uiController()->ZumiIdle->activeSelf());
  EXPECT_EQ(scene.uiController()->RatingInMenu->text, "7 из 250");
  EXPECT_EQ(scene.quiz()->CurrentQuestion(), -1);
}

TEST_F(MenuScenarioTest, StartRefusedByTheServerBringsTheMenuBack) {
  scene.PrepareLaterLaunch();
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  // This failure stays in force until ClearScript() below; without that call the last StartRun()
  // would be refused as well.
  scene.hub.FailWith("ReduceAttempt", "no attempts left");
  // A bare tap, because StartRun() succeeds only when a run starts, and here none may.
  ASSERT_TRUE(scene.Tap(InterfaceNames::PlayButton));
  scene.RunFor(2.0f);
  EXPECT_FALSE(Statistic::isGameStart);
  EXPECT_TRUE(scene.LogContains("no attempts left"));
  EXPECT_TRUE(scene.uiController()->ZumiIdle->activeSelf());
  scene.hub.ClearScript("ReduceAttempt");
  EXPECT_TRUE(scene.StartRun());  // the menu is usable again
}

}  // namespace
