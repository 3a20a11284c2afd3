// Play attempts: the attempt clock, the out-of-attempts panel and the reward
// video that trades an ad attempt for a play attempt.

#include <string>

#include "tests/game/GameManagerFixture.h"
#include "tests/support/FakeHttpClient.h"

namespace gametest {
namespace {

using game::GameManager;

TEST_F(GameManagerTest, AttemptClockCountsDownThenAsksTheServer) {
  MenuOpen();
  // Each tick takes off 1000, so 2500 passes through 1500 and 500 to -500. The clock may go below
  // zero, and the tick that takes it there does not ask the server yet.
  gm->TimeForAttempts = 2500;
  for (int expected : {1500, 500, -500}) {
    Tick();
    EXPECT_EQ(gm->TimeForAttempts, expected);
  }
  EXPECT_EQ(hub.CountOf("GetTimeForAttempts"), 0u);

  hub.Answer("GetTimeForAttempts", 3600000);
  hub.Answer("GetAttemps", 4);
  // This tick starts from -500, so it asks instead of counting. The answer is stored whole,
  // without the usual 1000 being taken off.
  Tick();
  EXPECT_EQ(gm->TimeForAttempts, 3600000);
  EXPECT_EQ(GameManager::Attempts, 4);
  const auto calls = hub.Methods();
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"GetTimeForAttempts", "GetAttemps"}));
}

TEST_F(GameManagerTest, TimeToTheNextAttemptIsShownEveryFrame) {
  MenuOpen();
  shared::Statistic::Russian = false;
  GameManager::Attempts = 2;
  // 725000 milliseconds, which splits into 12 minutes and 5 seconds.
  gm->TimeForAttempts = 12 * 60000 + 5000;
  Frame();
  EXPECT_EQ(ui->timetoattemption->text, "12m, 5s");
  EXPECT_EQ(ui->AtemmptsInMenu->text, "2 from 5");
  // With all five attempts in hand there is no next one to wait for, so dashes replace the time
  // although the clock value is unchanged.
  GameManager::Attempts = 5;
  Frame();
  EXPECT_EQ(ui->timetoattemption->text, "--:--");
}

TEST_F(GameManagerTest, NoAttemptsLeftOpensTheOutOfAttemptsPanelAfterSixTenths) {
  hub.Answer("GetAttemps", 0);
  MenuOpen();
  ASSERT_EQ(GameManager::Attempts, 0);
  ui->StartAfterVersionCheck();
  // The two runs check at 0.5 and 0.7 seconds, on either side of the 0.6 second delay.
  RunFor(0.5f);
  EXPECT_EQ(Fired(ui->Attempts, "on"), 0);
  RunFor(0.2f);
  EXPECT_EQ(Fired(ui->Attempts, "on"), 1);
  EXPECT_EQ(hub.CountOf("ReduceAttempt"), 0u);
}

TEST_F(GameManagerTest, WatchedVideoFromTheMenuGrantsAnAttemptAndStartsTheRun) {
  testsupport::FakeHttpClient web;
  hub.Answer("GetAttemps", 0);
  hub.Answer("GetAdsAttemps", 3);
  MenuOpen();
  ui->WebService = &web;
  ui->ServerAddress = "http://127.0.0.1:1";
  web.Respond("http://127.0.0.1:1/weatherforecast/versionofapp", 200, "3");
  EXPECT_TRUE(ui->WatchAdd->interactable);

  gm->ButtonPlayAdd();
  Settle();
  // The count comes from the server's answer and is not lowered locally when the video opens,
  // although ReduceAdsAttempt has been sent.
  EXPECT_EQ(GameManager::AttemptsAdds, 3);
  EXPECT_EQ(Fired(ui->VideoPlayer, "CanvasWithVideoOn"), 1);
  EXPECT_EQ(hub.CountOf("ReduceAdsAttempt"), 1u);

  // Must be scripted before the close: the attempts are read from the server again after
  // AugmentAttempt, so the 1 expected below is this answer and not a local increment.
  hub.Answer("GetAttemps", 1);
  gm->ButtonForCloseAdd();
  Settle();
  const auto methods = hub.Methods();
  EXPECT_EQ(std::vector<std::string>(methods.end() - 2, methods.end()),
            (std::vector<std::string>{"AugmentAttempt", "GetAttemps"}));
  EXPECT_EQ(GameManager::Attempts, 1);
  EXPECT_EQ(Fired(ui->VideoPlayer, "CanvasWithVideoOff"), 1);

  RunFor(0.6f);
  Settle();
  EXPECT_EQ(hub.CountOf("ReduceAttempt"), 1u);  // the run started
  EXPECT_TRUE(shared::Statistic::isGameStart);
}

TEST_F(GameManagerTest, WatchedVideoAfterARunRestartsIt) {
  hub.Answer("GetAttemps", 0);
  MenuOpen();
  // Marks that the video was opened from the panel after a run, so closing it takes the restart
  // path.
  shared::Statistic::InRestartPanel = true;
  hub.Answer("GetAttemps", 1);
  gm->ButtonForCloseAdd();
  Settle();
  RunFor(0.6f);
  Settle();
  EXPECT_EQ(hub.CountOf("ReduceAttempt"), 1u);
  EXPECT_TRUE(shared::Statistic::isGameStart);
}

TEST_F(GameManagerTest, NoAdAttemptsLeftShowsTheNoAdsStateAndNoVideo) {
  hub.Answer("GetAdsAttemps", 0);
  MenuOpen();
  gm->ButtonPlayAdd();
  Settle();
  EXPECT_EQ(Fired(ui->Attempts, "OutOffAddAttempts"), 1);
  EXPECT_EQ(Fired(ui->VideoPlayer, "CanvasWithVideoOn"), 0);
  EXPECT_EQ(hub.CountOf("ReduceAdsAttempt"), 0u);
}

TEST_F(GameManagerTest, CloseOfTheVideoGrantsOneAttemptPerCloseAndCanBeRetried) {
  MenuOpen();
  // Leaves the first grant unanswered, so the second tap arrives while it is pending and must send
  // nothing.
  hub.HoldOnce("AugmentAttempt");
  gm->ButtonForCloseAdd();
  gm->ButtonForCloseAdd();  // a second tap while the first waits
  Settle();
  EXPECT_EQ(hub.CountOf("AugmentAttempt"), 1u);
  // The failure has to release the guard against double taps, or the later retry would be ignored.
  ASSERT_TRUE(hub.FailHeld("AugmentAttempt", "Hub error"));
  Settle();
  EXPECT_EQ(Fired(ui->VideoPlayer, "CanvasWithVideoOff"), 0);  // the canvas stays open

  gm->ButtonForCloseAdd();
  Settle();
  // The failed call and the retry make two; the ignored tap adds none.
  EXPECT_EQ(hub.CountOf("AugmentAttempt"), 2u);
  EXPECT_EQ(Fired(ui->VideoPlayer, "CanvasWithVideoOff"), 1);
}

}  // namespace
}  // namespace gametest
