// Combinations of steps on the real scene 0 that once left a player stuck,
// spent an attempt for nothing or moved a run under a menu: a double press, a
// press while a routine waits, a pause while the run end waits for the server,
// a restart that meets a lost connection, the greeting after the first
// language choice.

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Transform.h"
#include "game/GameManager.h"
#include "quiz/QuizView.h"
#include "runner/NewMoveimentPlatform.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Prefs;
using game::GameManager;
using N = scenes::InterfaceNames;
using shared::Statistic;
using testsupport::SceneFixture;

using testsupport::kAfterClick;

class FlowGuardsScenarioTest : public ::testing::Test {
 protected:
  void OpenMenu() {
    scene.PrepareLaterLaunch();
    scene.Load();
    scene.gameManager()->tickInterval = std::chrono::hours(24);
    ASSERT_TRUE(scene.OpenMenu());
    scene.RunFor(0.5f);
  }
  screens::UIController& Ui() const { return *scene.uiController(); }
  bool RunMoving() const { return Statistic::isGameStart && Statistic::Speed > 0.0f; }
  bool MenuShowing() const { return Ui().ZumiIdle->activeSelf(); }
  // Plays a run to its end with a wrong first answer, then lets the panel come in.
  void LoseARun() { ASSERT_TRUE(scene.LoseRunToPanel()); }
  // Two presses of `button`, `gap` seconds apart, as a player's double tap; then the run moves.
  void PressTwice(std::string_view button, float gap) {
    ASSERT_TRUE(scene.Tap(button));
    scene.RunFor(gap);
    scene.Tap(button);
    ASSERT_TRUE(scene.RunUntil([this] { return RunMoving(); }, 5.0f));
  }
  // Ends the moving run on a wrong answer and waits until its results can be tapped.
  void EndTheRun() {
    ASSERT_TRUE(scene.RunUntil([this] { return scene.quizView()->QuestionIsOn; }, 30.0f));
    ASSERT_TRUE(scene.TapAnswer(false));
    ASSERT_TRUE(scene.RunUntil(
        [this] { return Ui().CanvasScoreZone->interactable && !Statistic::isGameStart; }, 30.0f));
    ASSERT_TRUE(scene.WaitForResults());
    scene.RunFor(kAfterClick);
  }
  // Runs `seconds` and fails if a run moves while the menu shows.
  void RunWatchingForAHiddenRun(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      scene.Step();
      ASSERT_FALSE(RunMoving() && MenuShowing()) << "a run moves under the menu";
    }
  }

  SceneFixture scene;
};

TEST_F(FlowGuardsScenarioTest, TheGreetingThatComesBackAfterTheFirstLanguageChoiceHasALiveButton) {
  scene.ScriptNoQuestionDownload();
  scene.http.Respond(scene.WebUrl("/weatherforecast/versionofapp"), 200, "3");
  scene.Load();
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.Tap(N::PrivetFirstButton));
  ASSERT_TRUE(scene.RunUntil([this] { return scene.gameManager()->chikibamboni; }, 5.0f));
  scene.RunFor(kAfterClick);

  ASSERT_TRUE(scene.TapInTurn({N::MoreButton, N::LanguageButton, N::EnglishButton, N::LanguageOkButton}));

  // The greeting is back, and its button is the way out.
  EXPECT_EQ(Ui().PrivetFirst->TriggerCount("on"), 2);
  EXPECT_EQ(Prefs::GetInt(GameManager::kFirstLanguageKey), 2);
  ASSERT_TRUE(scene.IsTappable(N::PrivetFirstButton));
  ASSERT_TRUE(scene.Tap(N::PrivetFirstButton));
  scene.RunFor(kAfterClick);
  EXPECT_FALSE(Ui().PrivetFirst->IsInState("Shown"));
  EXPECT_FALSE(Ui().LoadServer->activeSelf());  // the connection stands: no loading indicator for ever
  EXPECT_EQ(scene.hub.StartCount(), 1);
  ASSERT_TRUE(scene.StartRun());
}

TEST_F(FlowGuardsScenarioTest, PlayBeforeTheServerLetThePlayerInStartsNoRunThatTheErrorPanelWouldCover) {
  scene.ScriptNoQuestionDownload();
  scene.http.Respond(scene.WebUrl("/weatherforecast/versionofapp"), 200, "3");
  scene.hub.HoldOnce("Registration");  // the connection wait waits on a slow server
  scene.Load();
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.Tap(N::PrivetFirstButton));  // the start panel shows at once
  scene.RunFor(kAfterClick);
  ASSERT_EQ(GameManager::Attempts, 5);  // the first fetch has answered
  scene.Tap(N::PlayButton);
  RunWatchingForAHiddenRun(2.0f);
  EXPECT_FALSE(RunMoving());
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 0u);

  // The wait fails: the error panel, with nothing running under it, and its retry.
  ASSERT_TRUE(scene.hub.FailHeld("Registration", "The connection was lost."));
  scene.RunFor(0.5f);
  EXPECT_TRUE(Ui().Oshibka->activeSelf());
  EXPECT_FALSE(Statistic::isGameStart);
  ASSERT_TRUE(scene.Tap(N::RetryButton));
  ASSERT_TRUE(scene.RunUntil([this] { return scene.gameManager()->chikibamboni; }, 5.0f));
  scene.RunFor(kAfterClick);
  ASSERT_TRUE(scene.StartRun());
}

TEST_F(FlowGuardsScenarioTest, ARestartThatMeetsALostConnectionGoesHomeAndTheReconnectGivesAWorkingMenu) {
  OpenMenu();
  LoseARun();
  scene.hub.Drop();
  ASSERT_TRUE(scene.Tap(N::RestartButton));
  scene.RunFor(kAfterClick);
  EXPECT_TRUE(MenuShowing());
  EXPECT_FALSE(Statistic::InRestartPanel);  // a reward video taken now starts from the menu
  EXPECT_EQ(Ui().BedaSinternetom->GetComponent<engine::Animator>()->TriggerCount("on"), 1);

  ASSERT_TRUE(scene.Tap("ReconnectButton"));
  scene.RunFor(kAfterClick);
  EXPECT_TRUE(Ui().StartBack->IsInState("Shown"));
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
  const auto spent = scene.hub.CountOf("ReduceAttempt");
  ASSERT_TRUE(scene.StartRun());
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), spent + 1);
}

TEST_F(FlowGuardsScenarioTest, ADoublePressOnPlayOrRestartSpendsOneAttempt) {
  OpenMenu();
  struct Press {
    const char* what;
    float gap;  // seconds between the two presses
  };
  for (const Press press :
       {Press{"same frame", 0.0f}, Press{"next frame", 1.0f / 60}, Press{"after the click lock", 0.3f}}) {
    SCOPED_TRACE(press.what);
    const auto spent = scene.hub.CountOf("ReduceAttempt");
    ASSERT_NO_FATAL_FAILURE(PressTwice(N::PlayButton, press.gap));
    scene.RunFor(2.0f);
    EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), spent + 1);

    // The run ends; the restart pressed twice starts one run.
    ASSERT_NO_FATAL_FAILURE(EndTheRun());
    const auto beforeRestart = scene.hub.CountOf("ReduceAttempt");
    ASSERT_NO_FATAL_FAILURE(PressTwice(N::RestartButton, press.gap));
    scene.RunFor(1.0f);
    EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), beforeRestart + 1);

    // Home for the next case.
    ASSERT_NO_FATAL_FAILURE(EndTheRun());
    ASSERT_TRUE(scene.Tap(N::HomeButton));
    scene.RunFor(kAfterClick);
    ASSERT_TRUE(MenuShowing());
  }
}

TEST_F(FlowGuardsScenarioTest, NothingOfTheMenuOrTheResultsCanBePressedWhileAStartOrRestartIsUnderWay) {
  OpenMenu();
  // The version check is slow: the menu does not take a panel meanwhile.
  scene.http.Hold(scene.WebUrl("/weatherforecast/versionofapp"));
  ASSERT_TRUE(scene.Tap(N::PlayButton));
  scene.RunFor(kAfterClick);
  EXPECT_FALSE(scene.Tap(N::MoreButton));
  EXPECT_FALSE(scene.Tap(N::PlayButton));
  // A check that never answers gives the menu back within seconds; its late
  // answer starts nothing.
  scene.RunFor(screens::UIController::VersionCheckSeconds);
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
  ASSERT_TRUE(
      scene.http.CompleteHeld(scene.WebUrl("/weatherforecast/versionofapp"), testsupport::HttpOk("3")));
  scene.http.Respond(scene.WebUrl("/weatherforecast/versionofapp"), 200, "3");
  RunWatchingForAHiddenRun(2.0f);
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 0u);

  // Home pressed while the restart's routine waits: the restart goes on, the
  // way home stays shut, and no run moves under the menu.
  LoseARun();
  ASSERT_TRUE(scene.Tap(N::RestartButton));
  scene.Step();
  EXPECT_FALSE(scene.Tap(N::HomeButton));
  RunWatchingForAHiddenRun(2.0f);
  EXPECT_TRUE(RunMoving());
}

TEST_F(FlowGuardsScenarioTest, AVideoInTheMenuAfterTheOutOfAttemptsPanelOfARunsEndStartsAVisibleRun) {
  OpenMenu();
  scene.hub.Answer("GetAttemps", 0);  // the run end reads no attempts left
  LoseARun();
  ASSERT_TRUE(scene.Tap(N::RestartButton));  // the out-of-attempts panel
  scene.RunFor(kAfterClick);
  ASSERT_TRUE(scene.Tap(N::AttemptsCloseButton));  // closed: home
  scene.RunFor(kAfterClick);
  ASSERT_TRUE(MenuShowing());
  EXPECT_FALSE(Statistic::InRestartPanel);

  // In the menu: play, the panel again, a video, its close: a run from the
  // menu, with the menu gone, not a restart behind it.
  ASSERT_TRUE(scene.Tap(N::PlayButton));
  scene.RunFor(kAfterClick);
  ASSERT_TRUE(scene.Tap("WatchAdd"));
  scene.RunFor(10.5f);
  scene.hub.Answer("GetAttemps", 1);
  ASSERT_TRUE(scene.Tap("ButtonOfCLoseAdd"));
  ASSERT_TRUE(scene.RunUntil([this] { return RunMoving(); }, 3.0f));
  RunWatchingForAHiddenRun(1.5f);
  EXPECT_FALSE(MenuShowing());
}

TEST_F(FlowGuardsScenarioTest, ARestartWhoseAttemptTheServerRefusesIsNotPlayedAndLeadsHome) {
  OpenMenu();
  LoseARun();
  scene.hub.FailOnce("ReduceAttempt", "No play attempts left.");
  ASSERT_TRUE(scene.Tap(N::RestartButton));
  RunWatchingForAHiddenRun(2.0f);
  EXPECT_FALSE(Statistic::isGameStart);
  EXPECT_TRUE(MenuShowing());
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
}

TEST_F(FlowGuardsScenarioTest, APauseWhileTheRunEndWaitsMovesNothingAndCountsTheRunOnce) {
  OpenMenu();
  ASSERT_TRUE(scene.StartRun());
  scene.gameManager()->GameScore.AddScore(100.0f, 1.0f);
  ASSERT_TRUE(scene.RunUntil([this] { return scene.quizView()->QuestionIsOn; }, 30.0f));
  // No answer; the run end's first call waits on a slow server.
  scene.hub.HoldOnce("GetAdsAttemps");
  const auto asked = scene.hub.CountOf("GetAdsAttemps");
  ASSERT_TRUE(scene.RunUntil([] { return Statistic::InRestartPanel; }, 30.0f));
  const engine::Vector3 tile = scene.track()->Tile1->transform().position();

  engine::Application::NotifyPause(true);
  scene.Step();
  engine::Application::NotifyPause(false);
  scene.RunFor(10.0f);

  EXPECT_EQ(scene.track()->Tile1->transform().position(), tile);
  EXPECT_EQ(scene.hub.CountOf("GetAdsAttemps"), asked + 1);  // one death, one run end
  ASSERT_TRUE(scene.hub.CompleteHeld("GetAdsAttemps", 3));
  ASSERT_TRUE(scene.RunUntil([this] { return scene.ResultsShown() == 1; }, 5.0f));
  scene.RunFor(2.0f);
  EXPECT_EQ(scene.ResultsShown(), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 100);
  EXPECT_EQ(Prefs::GetInt(GameManager::kTotalScoreKey), 100);
}

}  // namespace
