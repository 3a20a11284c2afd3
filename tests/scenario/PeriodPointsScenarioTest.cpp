// A run counts in the rating period it ends in, once, on the real scene 0,
// when the periods turn while no tick counts them down (the phone asleep or in
// the background: its clock and the server's move on at once). The hub stands
// in for our server: periods of four days one after another, a total per
// period that only rises, "GetTime" the time left of the running one, all by
// the phone's clock (the two agree here).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/Prefs.h"
#include "engine/WallClock.h"
#include "game/GameManager.h"
#include "scenes/InterfaceLayout.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Prefs;
using game::GameManager;
using N = scenes::InterfaceNames;
using testsupport::FakeHubConnection;
using testsupport::SceneFixture;

constexpr std::int64_t kPeriod = 4LL * 86400000;
constexpr std::int64_t kFirstPeriodStart = 1'800'000'000'000;
using testsupport::kAfterClick;

class PeriodPointsScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::WallClock::Set([this] { return phone; });
    scene.PrepareLaterLaunch();
    scene.ScriptScoreKeeping([this]() -> int& { return totals[Period()]; });
    scene.hub.Respond("GetTime", [this](const nlohmann::json&) {
      // Whole seconds, rounded up, as our server answers.
      const auto left = static_cast<std::uint32_t>((PeriodStart(Period() + 1) - phone + 999) / 1000 * 1000);
      if (afterTimeAnswer) std::exchange(afterTimeAnswer, {})();
      return FakeHubConnection::Reply::Value(left);
    });
  }
  void TearDown() override { engine::WallClock::Reset(); }

  std::int64_t Period() const { return (phone - kFirstPeriodStart) / kPeriod; }
  static std::int64_t PeriodStart(std::int64_t period) { return kFirstPeriodStart + period * kPeriod; }

  void Launch() {
    scene.Load();
    scene.gameManager()->tickInterval = std::chrono::hours(24);  // no tick counts the period down
    ASSERT_TRUE(scene.OpenMenu());
    scene.RunFor(0.5f);
  }
  // A run of `points` that ends on a wrong answer; `beforeTheEnd` runs while it is on.
  void PlayRun(float points, const std::function<void()>& beforeTheEnd = {}) {
    ASSERT_TRUE(scene.LoseRunToPanel(points, beforeTheEnd));
    ASSERT_TRUE(scene.Tap(N::HomeButton));
    scene.RunFor(kAfterClick);
  }
  void Reconnect() {
    ASSERT_TRUE(scene.Tap("ReconnectButton"));
    scene.RunFor(kAfterClick);
  }

  std::int64_t phone = PeriodStart(0) + kPeriod - 3LL * 86400000;  // three days left
  std::map<std::int64_t, int> totals;
  std::function<void()> afterTimeAnswer;
  SceneFixture scene;
};

// A run held across its period's end (the phone asleep) ends in the new
// period, which the phone began at that run's end without knowing its end;
// the next run, after the next end no tick saw, added its points to the first
// one's. The run's end asks for the new period's end.
TEST_F(PeriodPointsScenarioTest, ARunAfterTheEndOfAPeriodThatARunBeganCountsAlone) {
  Launch();
  PlayRun(40.0f, [this] { phone = PeriodStart(1) + 5000; });
  EXPECT_EQ(totals[1], 40);
  phone = PeriodStart(2) + 5000;
  PlayRun(5.0f);
  EXPECT_EQ(totals[2], 5) << "the last period's run counted again";
  EXPECT_EQ(totals[1], 40);
}

// The phone slept while the answer to "GetTime" came back: taken as it came,
// it put the period's end an hour late, and a run just after the real end
// carried the old period's points into the new one. It is asked again.
TEST_F(PeriodPointsScenarioTest, ATimeAnswerThatComesBackLateIsAskedAgain) {
  afterTimeAnswer = [this] { phone += 3600 * 1000; };
  Launch();
  PlayRun(40.0f);
  EXPECT_EQ(totals[0], 40);
  phone = PeriodStart(1) + 60 * 1000;
  PlayRun(60.0f);
  EXPECT_EQ(totals[1], 60) << "the old period's points went into the new one";
  EXPECT_EQ(totals[0], 40);
}

// The app went to the background for a few seconds while the first "GetTime"
// answer travelled: taken at its arrival it put the period's end that much
// late, and a run that ended offline was later judged to be of another period
// and dropped. The answer stands for the middle of its round trip.
TEST_F(PeriodPointsScenarioTest, AnAnswerDelayedByAShortPauseStillPlacesTheRun) {
  phone += 990;  // the answer's rounding up adds most of a second as well
  afterTimeAnswer = [this] { phone += 2950; };
  Launch();
  PlayRun(60.0f, [this] { scene.hub.Drop(); });
  phone += 10'061;  // the next answer's rounding adds next to nothing: the two differ by 3.9 s
  Reconnect();
  EXPECT_EQ(totals[0], 60);
}

// A run held across its period's end (the phone asleep) that ends offline: the
// phone could not ask for the new period's end. What it saw places the kept
// total: the last end and the longest time left (a period is no shorter).
TEST_F(PeriodPointsScenarioTest, AnOfflineRunAcrossAPeriodsEndIsDeliveredWhileItsPeriodRuns) {
  Launch();
  PlayRun(60.0f, [this] {
    phone = PeriodStart(1) + 5000;
    scene.hub.Drop();
  });
  EXPECT_EQ(totals[1], 0);  // offline
  phone += 60 * 1000;
  Reconnect();
  EXPECT_EQ(totals[1], 60);
  EXPECT_EQ(totals[0], 0);
}

// ... and dropped when it can no longer be placed: the reconnect comes after
// the next end too. It used to go into whatever period ran at the delivery.
TEST_F(PeriodPointsScenarioTest, AnOfflineRunAcrossAPeriodsEndIsNotDeliveredIntoALaterPeriod) {
  Launch();
  PlayRun(60.0f, [this] {
    phone = PeriodStart(1) + 5000;
    scene.hub.Drop();
  });
  phone = PeriodStart(2) + 60 * 1000;
  Reconnect();
  EXPECT_EQ(totals[2], 0) << "a run of the last period counted in this one";
  EXPECT_EQ(Prefs::GetInt(GameManager::kUnsentScoreKey), 0);
  PlayRun(5.0f);
  EXPECT_EQ(totals[2], 5);
}

// Launched in a period's last seconds, so no answer ever gave more than a few
// seconds left. A run that starts after the end no tick saw asks for the new
// period's end, so that it can be placed when it ends offline.
TEST_F(PeriodPointsScenarioTest, ARunStartedAfterAnUnseenPeriodsEndLearnsItsEnd) {
  phone = PeriodStart(1) - 10 * 1000;
  Launch();
  phone = PeriodStart(1) + 5000;
  PlayRun(60.0f, [this] { scene.hub.Drop(); });
  phone += 60 * 1000;
  Reconnect();
  EXPECT_EQ(totals[1], 60);
}

}  // namespace
