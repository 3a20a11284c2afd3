// The rating server's connection on the real scene 0: a server that never
// answers and the retry button, a closed rating, a connection lost in the menu
// or during a run and the reconnect button.

#include <gtest/gtest.h>

#include <chrono>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/UI.h"
#include "engine/Text.h"
#include "quiz/QuizView.h"
#include "game/GameManager.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using game::GameManager;
using scenes::InterfaceNames;
using testsupport::FakeHubConnection;
using testsupport::SceneFixture;

class ConnectionScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.PrepareLaterLaunch(); }

  void Load() {
    scene.Load();
    scene.gameManager()->tickInterval = std::chrono::hours(24);
  }
  screens::UIController& Ui() const { return *scene.uiController(); }
  int NoticeShown() const {
    return Ui().BedaSinternetom->GetComponent<engine::Animator>()->TriggerCount("on");
  }
  // The connection drops during the moving run, which then ends on a wrong answer;
  // its result panel's home button leads back to the menu.
  void LoseTheRunOfflineAndGoHome() {
    scene.hub.Drop();
    ASSERT_TRUE(scene.RunUntil([&] { return scene.quizView()->QuestionIsOn; }, 30.0f));
    ASSERT_TRUE(scene.TapAnswer(false));
    ASSERT_TRUE(scene.RunUntil([&] { return Ui().Result->TriggerCount("on") == 1; }, 30.0f));
    ASSERT_TRUE(scene.WaitForResults());
    ASSERT_TRUE(scene.Tap(InterfaceNames::HomeButton));
    scene.RunFor(1.0f);
  }

  SceneFixture scene;
};

TEST_F(ConnectionScenarioTest, ServerThatNeverAnswersShowsTheErrorPanelAndRetryConnects) {
  scene.hub.ScriptStart(FakeHubConnection::Outcome::Hold);
  Load();
  scene.RunFor(9.9f);
  EXPECT_FALSE(scene.LogContains(GameManager::kNoConnectionLog));
  EXPECT_TRUE(Ui().LoadServer->activeSelf());
  scene.RunFor(0.2f);
  EXPECT_TRUE(scene.LogContains(GameManager::kNoConnectionLog));
  EXPECT_TRUE(Ui().Oshibka->activeSelf());
  EXPECT_FALSE(Ui().LoadServer->activeSelf());
  EXPECT_GT(scene.gameManager()->timeTenSec, -3.0f);
  EXPECT_LT(scene.gameManager()->timeTenSec, 0.0f);

  ASSERT_TRUE(scene.Tap(InterfaceNames::RetryButton));
  EXPECT_FALSE(Ui().Oshibka->activeSelf());
  EXPECT_TRUE(Ui().LoadServer->activeSelf());
  scene.Step();
  // The retry starts over: the start still hanging is stopped, and a new one begins.
  EXPECT_EQ(scene.hub.StopCount(), 1);
  EXPECT_EQ(scene.hub.StartCount(), 2);
  scene.hub.CompleteStart();
  ASSERT_TRUE(scene.OpenMenu());
  scene.RunFor(0.5f);  // the first fetch finishes
  EXPECT_EQ(scene.hub.CountOf("GetTop10Scores"), 1u);
}

TEST_F(ConnectionScenarioTest, ClosedRatingShowsItsPanelAndNoLostNotice) {
  scene.hub.Answer("GetAccess", false);
  Load();
  ASSERT_TRUE(scene.RunUntil([&] { return Ui().ServerIsOff->TriggerCount("on") == 1; }, 2.0f));
  EXPECT_FALSE(Ui().LoadServer->activeSelf());
  scene.hub.Drop();
  scene.RunFor(1.0f);
  EXPECT_EQ(NoticeShown(), 0);
  EXPECT_FALSE(scene.gameManager()->chikibamboni);
}

TEST_F(ConnectionScenarioTest, LostInTheMenuShowsTheNoticeOnceAndReconnectRestoresTheMenu) {
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  scene.RunFor(0.5f);
  scene.hub.Drop();
  scene.RunFor(1.0f);
  EXPECT_EQ(NoticeShown(), 1);
  EXPECT_EQ(Ui().BlockCanvas->TriggerCount("on"), 1);
  EXPECT_TRUE(Ui().BedaSinternetom2->activeSelf());

  scene.hub.Answer("GetAttemps", 4);
  scene.hub.Answer("GetRating", 12);
  ASSERT_TRUE(scene.Tap("ReconnectButton"));
  EXPECT_FALSE(Ui().ReconnectButton->interactable);
  scene.RunFor(0.5f);
  EXPECT_EQ(Ui().BlockCanvas->TriggerCount("off"), 1);
  EXPECT_FALSE(Ui().BedaSinternetom2->activeSelf());
  EXPECT_EQ(Ui().AtemmptsInMenu->text, "4 из 5");
  EXPECT_EQ(Ui().PositionCountResult->text, "12");
  scene.RunFor(5.0f);
  EXPECT_TRUE(Ui().ReconnectButton->interactable);
  EXPECT_EQ(NoticeShown(), 1);
}

TEST_F(ConnectionScenarioTest, LostDuringARunShowsNothingUntilTheMenuIsBack) {
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  ASSERT_TRUE(scene.StartRun());
  scene.hub.Drop();
  scene.RunFor(2.0f);
  EXPECT_EQ(NoticeShown(), 0);

  // The run ends without the server: its result still shows.
  ASSERT_TRUE(scene.RunUntil([&] { return scene.quizView()->QuestionIsOn; }, 30.0f));
  ASSERT_TRUE(scene.TapAnswer(false));
  ASSERT_TRUE(scene.RunUntil([&] { return Ui().Result->TriggerCount("on") == 1; }, 30.0f));
  EXPECT_FALSE(shared::Statistic::isGameStart);
  EXPECT_EQ(NoticeShown(), 0);

  // A restart meets the lost connection and goes back to the menu, where the notice shows.
  ASSERT_TRUE(scene.WaitForResults());
  ASSERT_TRUE(scene.Tap(InterfaceNames::RestartButton));
  scene.RunFor(1.0f);
  EXPECT_TRUE(Ui().ZumiIdle->activeSelf());
  EXPECT_EQ(NoticeShown(), 1);
}

// The menu shows the attempts the player has: the one a run spent is gone from
// it even when the run ends without the server (no fresh count comes then).
TEST_F(ConnectionScenarioTest, TheAttemptARunSpentIsGoneFromTheMenuAfterARunEndedOffline) {
  scene.hub.Answer("GetAttemps", 2);
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  scene.RunFor(0.5f);
  EXPECT_EQ(Ui().AtemmptsInMenu->text, "2 из 5");
  ASSERT_TRUE(scene.StartRun());
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 1u);
  ASSERT_NO_FATAL_FAILURE(LoseTheRunOfflineAndGoHome());
  EXPECT_TRUE(Ui().ZumiIdle->activeSelf());
  EXPECT_EQ(Ui().AtemmptsInMenu->text, "1 из 5");
}

// The last attempt spent by a run that ended without the server: play opens the
// out-of-attempts panel with its video offer (the count of video attempts and the
// line that explains the button), not an empty card.
TEST_F(ConnectionScenarioTest, TheLastAttemptSpentOfflineLeavesTheVideoOfferOnTheOutOfAttemptsPanel) {
  scene.hub.Answer("GetAttemps", 1);
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  scene.RunFor(0.5f);
  ASSERT_GT(GameManager::AttemptsAdds, 0);
  EXPECT_FALSE(Ui().AttemtsOfAddObject->activeSelf());  // an attempt left: no offer
  ASSERT_TRUE(scene.StartRun());
  ASSERT_NO_FATAL_FAILURE(LoseTheRunOfflineAndGoHome());
  EXPECT_EQ(Ui().AtemmptsInMenu->text, "0 из 5");
  ASSERT_TRUE(scene.Tap(InterfaceNames::PlayButton));
  scene.RunFor(1.0f);
  EXPECT_EQ(Ui().Attempts->TriggerCount("on"), 1);
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 1u);
  EXPECT_TRUE(Ui().AttemtsOfAddObject->activeSelf());
  EXPECT_TRUE(Ui().AttemtsOfAddObject2->activeSelf());
}

// A run that ends without the server after a fresh launch shows the place the
// player last had (from the connection), not an empty place line.
TEST_F(ConnectionScenarioTest, ARunEndedOfflineShowsTheLastKnownPlaceOnItsResults) {
  scene.hub.Answer("GetRating", 7);
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.StartRun());
  scene.hub.Drop();
  ASSERT_TRUE(scene.RunUntil([&] { return scene.quizView()->QuestionIsOn; }, 30.0f));
  ASSERT_TRUE(scene.TapAnswer(false));
  ASSERT_TRUE(scene.RunUntil([&] { return Ui().Result->TriggerCount("on") == 1; }, 30.0f));
  ASSERT_TRUE(scene.WaitForResults());
  EXPECT_EQ(Ui().PositionCountResult->text, "7");
}

// The lost-connection marker comes up during a run too (the server let the
// player in); it sits beside what the strip and the menu show, never over the
// run's score or the menu's title and drawer.
TEST_F(ConnectionScenarioTest, TheLostConnectionMarkerCoversNoTextOfTheRunOrTheMenu) {
  const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  const auto rectOf = [&](std::string_view name) {
    const engine::GameObject* object = scene.Find(name);
    EXPECT_NE(object, nullptr) << name;
    return object == nullptr ? engine::Rect{} : object->GetComponent<engine::RectTransform>()->rect();
  };
  Load();
  ASSERT_TRUE(scene.OpenMenu());
  ASSERT_TRUE(scene.StartRun());
  scene.hub.Drop();
  scene.RunFor(1.0f);
  ASSERT_TRUE(Ui().BedaSinternetom2->activeInHierarchy());
  const engine::Rect marker = rectOf("BedaSinternetom2");
  for (const std::string_view covered : std::initializer_list<std::string_view>{
           "CurrentRatingInGame", "DoHalyavnoyPizzaCountInGame", "VictorineScoreTablerText",
           "PlaceInVictorineZOne", "Playandwinpizza", InterfaceNames::MoreButton}) {
    SCOPED_TRACE(covered);
    EXPECT_FALSE(overlap(marker, rectOf(covered)));
  }
}

}  // namespace

namespace {

// The error panel is the only way on while it shows: a tap on the menu's play
// button around it starts no run (found by the explorer: the connection wait
// failed at a refused call while the connection itself stood, and a run
// started under the panel).
TEST_F(ConnectionScenarioTest, TheErrorPanelKeepsTheMenuBelowItFromStartingARun) {
  scene.hub.FailOnce("GetRating", "The server refused the call.");
  Load();
  ASSERT_TRUE(scene.RunUntil([&] { return Ui().Oshibka->activeSelf(); }, 2.0f));
  scene.RunFor(0.5f);
  int starts = 0;
  Ui().StartGame.Subscribe([&] { ++starts; });

  const engine::GameObject* play = scene.Find(InterfaceNames::PlayButton);
  ASSERT_NE(play, nullptr);
  engine::UI::TapAt(play->GetComponent<engine::RectTransform>()->rect().center().x,
                    play->GetComponent<engine::RectTransform>()->rect().center().y);
  scene.RunFor(1.0f);
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(shared::Statistic::isGameStart);
  ASSERT_TRUE(scene.Tap(InterfaceNames::RetryButton));  // the way on
  ASSERT_TRUE(scene.OpenMenu());
}

}  // namespace

namespace {

// Found by the explorer: play pressed while the connection wait still waited
// for the server started a run, and the wait's failure then put the error
// panel over the moving track. The menu starts runs once the server has let
// the player in.
TEST_F(ConnectionScenarioTest, PlayStartsNothingBeforeTheServerLetThePlayerIn) {
  scene.hub.HoldOnce("GetRating");
  Load();
  scene.RunFor(0.5f);
  ASSERT_FALSE(scene.gameManager()->chikibamboni);
  int starts = 0;
  Ui().StartGame.Subscribe([&] { ++starts; });
  scene.Tap(InterfaceNames::PlayButton);
  scene.RunFor(1.5f);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 0u);

  ASSERT_TRUE(scene.hub.FailHeld("GetRating", "The server refused the call."));
  ASSERT_TRUE(scene.RunUntil([&] { return Ui().Oshibka->activeSelf(); }, 1.0f));
  ASSERT_TRUE(scene.Tap(InterfaceNames::RetryButton));
  ASSERT_TRUE(scene.OpenMenu());
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.StartRun());  // once in, play works
  EXPECT_EQ(starts, 1);
}

}  // namespace

namespace {

// Found by the explorer: the way home from the Ravadevo, pressed twice, landed
// the second press on play in the first frame of the reloaded scene, before
// the controller had started its connection; that start ran under the error
// panel of the connection wait that failed next.
TEST_F(ConnectionScenarioTest, PlayPressedBeforeTheControllerStartedStartsNothing) {
  scene.hub.FailOnce("GetRating", "The server refused the call.");
  scene.Load();
  GameManager::Attempts = 5;  // class-level: what the scene that was left had read
  int starts = 0;
  Ui().StartGame.Subscribe([&] { ++starts; });
  ASSERT_TRUE(scene.Tap(InterfaceNames::PlayButton));  // before the first frame
  scene.gameManager()->tickInterval = std::chrono::hours(24);
  scene.RunFor(1.5f);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 0u);
  EXPECT_TRUE(Ui().Oshibka->activeSelf());
}

}  // namespace
