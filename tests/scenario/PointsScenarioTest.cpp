// Every point counts once on the real scene 0: the hub stands in for a rating
// server that keeps the highest total it was sent (as ours does), so the tests
// read the server's total for the period and compare it with the runs played.
// Across a run that ends offline, a relaunch, a reconnect, a first fetch that
// fails, the tournament's end and a period's end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/WallClock.h"
#include "game/GameManager.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/MainScene.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Prefs;
using game::GameManager;
using N = scenes::InterfaceNames;
using shared::Statistic;
using testsupport::FakeHubConnection;
using testsupport::SceneFixture;

using testsupport::kAfterClick;

class PointsScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.PrepareLaterLaunch();
    scene.ScriptScoreKeeping([this]() -> int& { return serverTotal; });
  }

  void Launch() {
    if (scene.loaded()) {
      // The next launch: the same phone (its preferences), a new process.
      scene.Relaunch();
      scene.Step();
    } else {
      scene.Load();
    }
    scene.gameManager()->tickInterval = std::chrono::hours(24);
    ASSERT_TRUE(scene.OpenMenu());
    scene.RunFor(0.5f);
  }
  // A run of `points` that ends on a wrong answer; `beforeTheEnd` runs while it is on.
  void PlayRun(float points, const std::function<void()>& beforeTheEnd = {}) {
    ASSERT_TRUE(scene.LoseRunToPanel(points, beforeTheEnd));
    GoHome();
  }
  void GoHome() {
    ASSERT_TRUE(scene.Tap(N::HomeButton));
    scene.RunFor(kAfterClick);
  }
  void Tick() {
    scene.gameManager()->OnTempEvent(nullptr, {});
    scene.Step();
    scene.Step();
  }

  // The phone's clock from here on: `phone`, moved by the test alone.
  void HoldThePhoneClock() {
    engine::WallClock::Set([this] { return phone; });
  }
  void TearDown() override { engine::WallClock::Reset(); }

  SceneFixture scene;
  int serverTotal = 0;
  std::int64_t phone = 1'800'000'000'000;
};

TEST_F(PointsScenarioTest, ARunThatEndsOfflineIsDeliveredAtTheNextLaunchAndNeverOverwritten) {
  Launch();
  PlayRun(40.0f);
  EXPECT_EQ(serverTotal, 40);
  PlayRun(80.0f, [this] { scene.hub.Drop(); });
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 120);
  EXPECT_EQ(serverTotal, 40);

  Launch();  // the server says 40; the phone knows of 120
  EXPECT_EQ(serverTotal, 120);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 120);
  PlayRun(10.0f);
  EXPECT_EQ(serverTotal, 130);

  Launch();  // nothing left to deliver: one more launch changes nothing
  EXPECT_EQ(serverTotal, 130);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 130);
}

TEST_F(PointsScenarioTest, ARunThatEndsOfflineIsDeliveredByTheReconnect) {
  Launch();
  PlayRun(60.0f, [this] { scene.hub.Drop(); });
  EXPECT_EQ(serverTotal, 0);
  ASSERT_TRUE(scene.Tap("ReconnectButton"));
  scene.RunFor(kAfterClick);
  EXPECT_EQ(serverTotal, 60);
  PlayRun(5.0f);
  EXPECT_EQ(serverTotal, 65);
}

TEST_F(PointsScenarioTest, PointsOfAPeriodThatHasEndedAreNotCarriedIntoTheNextOne) {
  Prefs::SetInt(GameManager::kAllScoreKey, 90);
  Prefs::SetInt(GameManager::kUnsentScoreKey, 90);
  Prefs::SetString(GameManager::kUnsentScoreUntilKey, "1000");  // ended long ago by the phone's clock
  Launch();
  EXPECT_EQ(scene.hub.CountOf("SetScore"), 0u);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 0);
  EXPECT_EQ(Prefs::GetInt(GameManager::kUnsentScoreKey), 0);
}

TEST_F(PointsScenarioTest, AFirstFetchThatFailsBeforeTheTimeWipesNoPoints) {
  serverTotal = 500;
  scene.hub.FailOnce("GetTop10Scores", "The connection was lost.");
  Launch();
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 500);
  Tick();  // the time left was never read: asked now, nothing wiped
  Tick();
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 500);
  EXPECT_GT(scene.gameManager()->time, 0u);
  PlayRun(50.0f);
  EXPECT_EQ(serverTotal, 550);
}

TEST_F(PointsScenarioTest, AfterTheTournamentsEndTicksAreQuietAndRunsStillScore) {
  scene.hub.Answer("GetTime", 0u);
  Launch();
  const auto asked = scene.hub.CountOf("GetTime");
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(scene.hub.CountOf("GetTime"), asked);
  PlayRun(70.0f, [this] {
    for (int i = 0; i < 5; ++i) Tick();
  });
  EXPECT_EQ(serverTotal, 70);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 70);

  // A new tournament: the game notices within a minute of ticks, and its first
  // period starts from zero.
  scene.hub.Answer("GetTime", 3u * 86400000u);
  serverTotal = 0;
  for (int i = 0; i < GameManager::kTicksBetweenTimeChecks; ++i) Tick();
  EXPECT_GT(scene.gameManager()->time, 0u);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 0);
}

TEST_F(PointsScenarioTest, APeriodsEndWipesOnceAndARunAcrossItCountsInTheNewPeriod) {
  scene.hub.Answer("GetTime", 2000u);
  Launch();
  PlayRun(30.0f);
  EXPECT_EQ(serverTotal, 30);
  scene.hub.Answer("GetTime", 86400000u);
  PlayRun(25.0f, [this] {
    Tick();           // 1000 left
    Tick();           // 0
    serverTotal = 0;  // the server's new period
    Tick();           // the period's end: the phone starts from zero too
    Tick();
  });
  // The first fetch, the first run's end so near the countdown's end, one period end.
  EXPECT_EQ(scene.hub.CountOf("GetTime"), 3u);
  EXPECT_EQ(serverTotal, 25);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 25);
}

TEST_F(PointsScenarioTest, ARunThatEndsJustAfterTheServersPeriodTurnedCountsInTheNewPeriodOnly) {
  scene.hub.Answer("GetTime", 3000u);
  Launch();
  PlayRun(30.0f);
  EXPECT_EQ(serverTotal, 30);
  // The server's period turns while the phone's countdown still shows 3 s.
  scene.hub.Answer("GetTime", 86400000u);
  serverTotal = 0;
  PlayRun(25.0f);
  EXPECT_EQ(serverTotal, 25);  // not 55: the old period's 30 stay with it
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 25);
  EXPECT_GT(scene.gameManager()->time, 3000u);
  Tick();  // the countdown runs on in the new period: no second period end
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 25);
}

TEST_F(PointsScenarioTest, ARunThatEndsWhileThePeriodsEndIsBeingHandledKeepsItsPoints) {
  // The period's last second passes by the countdown's ticks alone: on a slow machine the runs'
  // own wall time would end it sooner.
  HoldThePhoneClock();
  scene.hub.Answer("GetTime", 1000u);
  Launch();
  PlayRun(30.0f);
  EXPECT_EQ(serverTotal, 30);
  scene.hub.Answer("GetTime", 86400000u);
  PlayRun(25.0f, [this] {
    Tick();  // 0
    scene.hub.HoldOnce("GetTime");
    Tick();  // the period's end, waiting for the server
    serverTotal = 0;
  });
  ASSERT_TRUE(scene.hub.CompleteHeld("GetTime", 86400000u));
  scene.RunFor(0.5f);
  EXPECT_EQ(serverTotal, 25);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 25);
  EXPECT_EQ(Prefs::GetInt(GameManager::kUnsentScoreKey), 0);
}

}  // namespace

namespace {

// Found by the explorer: a run ended offline just before the server's period
// turned; this phone's clock (and its countdown, which stands still in the
// background) still saw the old period running, and the reconnect delivered
// the old period's points into the new one. The server's own "GetTime" now
// decides whether the kept total's period is still the running one.
TEST_F(PointsScenarioTest, PointsKeptOfflineAreNotDeliveredIntoAPeriodThatBeganMeanwhile) {
  HoldThePhoneClock();
  Launch();
  PlayRun(60.0f, [this] { scene.hub.Drop(); });
  ASSERT_EQ(serverTotal, 0);
  ASSERT_EQ(Prefs::GetInt(GameManager::kUnsentScoreKey), 60);

  // Ten seconds later on this phone the server has begun a new period (its
  // answer puts the running period's end a day later than the kept one).
  phone += 10'000;
  scene.hub.Answer("GetTime", 4u * 86400000u);
  ASSERT_TRUE(scene.Tap("ReconnectButton"));
  scene.RunFor(kAfterClick);
  EXPECT_EQ(serverTotal, 0) << "the old period's points went into the new one";
  EXPECT_EQ(Prefs::GetInt(GameManager::kUnsentScoreKey), 0);
  PlayRun(5.0f);
  EXPECT_EQ(serverTotal, 5);
}

// The same run delivered while its period still runs (the server's end of it
// as kept, give or take its answer's rounding).
TEST_F(PointsScenarioTest, PointsKeptOfflineAreDeliveredWhileTheirPeriodRuns) {
  HoldThePhoneClock();
  Launch();
  PlayRun(60.0f, [this] { scene.hub.Drop(); });
  phone += 10'000;
  scene.hub.Answer("GetTime", 3u * 86400000u - 10'000u);
  ASSERT_TRUE(scene.Tap("ReconnectButton"));
  scene.RunFor(kAfterClick);
  EXPECT_EQ(serverTotal, 60);
}

}  // namespace

namespace {

// Found by the explorer: the period ended while no tick counted it down (the
// app in the background); the next run's total carried the old period's
// points into the new one. By the phone's clock the period known from the
// last "GetTime" is over: the run counts alone.
TEST_F(PointsScenarioTest, ARunAfterAPeriodsEndThatNoTickSawCountsAlone) {
  HoldThePhoneClock();
  Launch();
  PlayRun(40.0f);
  ASSERT_EQ(serverTotal, 40);
  phone += 3LL * 86400000 + 5000;  // past the end the first fetch was told, with no tick
  scene.hub.Respond("GetScore", [](const nlohmann::json&) { return FakeHubConnection::Reply::Value(0); });
  scene.hub.ClearCalls();
  PlayRun(5.0f);
  const auto sent = scene.hub.CallsTo("SetScore");
  ASSERT_FALSE(sent.empty());
  const auto user = nlohmann::json::parse(sent.back().arguments.at(0).get<std::string>());
  EXPECT_EQ(static_cast<int>(user.at("Score").get<float>()), 5);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 5);
}

}  // namespace
