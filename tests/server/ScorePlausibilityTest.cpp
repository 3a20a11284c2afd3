// The rule that a total rises only by what runs started can have scored, on the rules' own clock.
#include <gtest/gtest.h>

#include <limits>

#include "RatingServiceFixture.h"
#include "ServerTestSupport.h"
#include "server/HubError.h"
#include "server/RatingService.h"
#include "server/ScorePlausibility.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using server::HubError;
using server::ManualClock;
using server::RatingService;
using server::ScorePlausibility;

TEST(ScorePlausibilityTest, ARunEarnsAtMostOneQuickQuestionPerStretchOfTrack) {
  server::Settings settings;
  settings.plausibilityMargin = 0.25;
  const ScorePlausibility rule(settings);
  // The fastest stretch between two questions: 59 units at raised speed, 5.5 at standard.
  EXPECT_NEAR(ScorePlausibility::kFastestQuestionSeconds, 59.0 / 10.8 + 5.5 / 3.6, 1e-4);
  struct Case {
    int64_t elapsedMs;
    int64_t most;  // 14 s x 4.9, 4.8, ... summed, cut up, plus one
  };
  const Case cases[] = {
      {-5 * kSecond, 70},      // a clock that went back counts as no time
      {0, 70},                 // the first question may be answered at once: 68.6
      {5 * kSecond, 70},       // 6.25 s with the margin: not yet a second question
      {6 * kSecond, 137},      // 7.5 s: 68.6 + 67.2
      {12 * kSecond, 203},     // 15 s: three questions, + 65.8
      {3600 * kSecond, 2485},  // longer than any run: the whole bank of 106 questions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    EXPECT_EQ(rule.MostForRun(c.elapsedMs, 106), c.most);
  }
  // 40 questions from 4.9 down to 1.0, then 0.9 for each of the 66 left: 177.4 x 14.
  EXPECT_EQ(rule.FullRun(106), 2485);
  EXPECT_EQ(rule.FullRun(1), 70);

  settings.plausibilityTimeScale = 10;  // a game running ten times faster than the clock
  EXPECT_EQ(ScorePlausibility(settings).MostForRun(600, 106), 137);
}

class PlausibleScoresTest : public RatingServiceFixture {
 protected:
  PlausibleScoresTest()
      : RatingServiceFixture(kStart + kDay, [](server::Settings& s) { s.plausibilityEnabled = true; }) {}
  bool Takes(const std::string& guid, int64_t total) {
    try {
      rating->SetScore(Player(guid, static_cast<double>(total)), CheckValue(total));
      return true;
    } catch (const HubError& e) {
      EXPECT_STREQ(e.what(), "The score is more than the runs started can have scored.");
      return false;
    }
  }
};

TEST_F(PlausibleScoresTest, CraftedScoresAreRefusedAndCounted) {
  rating->Registration(Player("p"));
  struct Step {
    const char* what;
    int startRuns;
    int64_t wait;
    int64_t total;
    bool taken;
  };
  const Step steps[] = {
      {"no run started", 0, 0, 10, false},
      {"a run just started, more than one question", 1, 0, 71, false},
      {"the same run, one quick question", 0, 0, 70, true},
      {"a second rise without a new run", 0, 60 * kSecond, 71, false},
      {"a new run, 6 s later: two questions", 1, 6 * kSecond, 70 + 137, true},
      {"a run, 6 s later, one point beyond two questions", 1, 6 * kSecond, 70 + 137 + 138, false},
      {"a lower total is an older copy: no rise, nothing refused", 0, 0, 50, true},
      {"the same total again: no rise", 0, 0, 70 + 137, true},
      {"a run an hour ago: at most a whole bank", 0, 3600 * kSecond, 207 + 2486, false},
      {"... and a whole bank it may be", 0, 0, 207 + 2485, true},
  };
  int64_t refused = 0;
  int64_t expected = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (int i = 0; i < step.startRuns; ++i) rating->ReduceAttempt(Player("p"));
    clock->Advance(step.wait);
    EXPECT_EQ(Takes("p", step.total), step.taken);
    if (!step.taken) ++refused;
    if (step.taken) expected = std::max(expected, step.total);
    EXPECT_EQ(rating->GetScore(Player("p")), expected);
  }
  EXPECT_EQ(rating->RefusedScores().implausible, refused);
  EXPECT_THROW(rating->SetScore(Player("p", 5000), CheckValue(4999)), HubError);
  EXPECT_EQ(rating->RefusedScores().checkValue, 1);

  // The counts are kept in the database, for the operator's command line and the next start.
  rating->Tick();
  Open();
  EXPECT_EQ(rating->RefusedScores().implausible, refused);
  EXPECT_EQ(rating->RefusedScores().checkValue, 1);
}

TEST_F(PlausibleScoresTest, APlayerWithNoAttemptsWhoNeverStartedARunScoresNothing) {
  rating->Registration(Player("p"));
  for (int i = 0; i < 5; ++i) rating->ReduceAttempt(Player("p"));
  clock->Advance(60 * kSecond);
  ASSERT_TRUE(Takes("p", 300));  // five runs started, played
  EXPECT_EQ(rating->GetAttemps(Player("p")), 0);
  clock->Advance(50 * 60 * kSecond);
  EXPECT_FALSE(Takes("p", 310));
  EXPECT_THROW(rating->ReduceAttempt(Player("p")), HubError);
  EXPECT_FALSE(Takes("p", 310));
}

TEST_F(PlausibleScoresTest, RunsDeliveredLateAllCountAndRunsCarryIntoTheNextPeriod) {
  rating->Registration(Player("p"));
  // A run ended offline; its points come a day later with the next run's, whose end is quick.
  rating->ReduceAttempt(Player("p"));
  clock->Advance(kDay);
  rating->ReduceAttempt(Player("p"));
  EXPECT_TRUE(Takes("p", 2485 + 70));
  // Runs started a day and a minute before the period's end; the new period's first rise may
  // take the points of the one that can still have been running, not the older one's.
  clock->Set(kStart + 6 * kDay);
  rating->ReduceAttempt(Player("p"));
  clock->Set(kStart + 7 * kDay - 60 * kSecond);
  rating->ReduceAttempt(Player("p"));
  clock->Set(kStart + 7 * kDay + 30 * kSecond);
  EXPECT_EQ(rating->GetScore(Player("p")), 0);
  EXPECT_FALSE(Takes("p", 2485));
  EXPECT_TRUE(Takes("p", 977));  // 90 s with the margin: seventeen quick questions
}

TEST_F(PlausibleScoresTest, ARunHeldAcrossThePeriodsEndByASleepingPhoneCountsWhereItEnds) {
  rating->Registration(Player("p"));
  // Two runs started long before the period's end (longer ago than any run lasts); the newer is
  // held by a phone asleep or in the background and ends after the period's end.
  clock->Set(kStart + 6 * kDay);
  rating->ReduceAttempt(Player("p"));
  clock->Set(kStart + 7 * kDay - 2 * 3600 * kSecond);
  rating->ReduceAttempt(Player("p"));
  clock->Set(kStart + 7 * kDay + 30 * kSecond);
  EXPECT_EQ(rating->GetScore(Player("p")), 0);
  Open();                          // the credit kept over the period's end is in the database as well
  EXPECT_FALSE(Takes("p", 2486));  // the older run's credit is gone: one run's worth at most
  EXPECT_TRUE(Takes("p", 2485));
}

TEST_F(PlausibleScoresTest, ARecordsScoreAtRegistrationIsWorthOneRunAtMost) {
  struct Case {
    const char* what;
    double registered;
    int64_t total;
    bool taken;
  };
  const Case cases[] = {
      {"a forgotten player's total comes back with the next SetScore", 120, 120, true},
      {"a claim beyond the record's score", 120, 121, false},
      {"the largest score: it does not take first place", std::numeric_limits<int32_t>::max(),
       std::numeric_limits<int32_t>::max(), false},
      {"the largest score is worth one whole run", std::numeric_limits<int32_t>::max(), 2485, true},
      {"nothing claimed, nothing to restore", 0, 1, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string guid = "forgotten" + std::to_string(n++);
    rating->Registration(Player(guid, c.registered));
    EXPECT_EQ(rating->GetScore(Player(guid)), 0);
    EXPECT_EQ(Takes(guid, c.total), c.taken);
    EXPECT_EQ(rating->GetScore(Player(guid)), c.taken ? c.total : 0);
  }
  rating->Registration(Player("honest"));
  rating->ReduceAttempt(Player("honest"));
  ASSERT_TRUE(Takes("honest", 60));
  EXPECT_EQ(rating->GetRating(Player("honest")), 3);  // behind the two restored totals
  EXPECT_THROW(rating->Registration(Player("bad", -1)), HubError);
  EXPECT_THROW(rating->Registration(Player("bad", 1.5)), HubError);
}

}  // namespace
