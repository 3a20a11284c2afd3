/*
 * Drives RatingService as a game client would, on a real SQLite file and a clock that moves only
 * when a test moves it. Calls go straight to the service, with no network between, and a refusal
 * shows as a HubError. Times are in milliseconds, so a test can stand exactly on a boundary or one
 * step before it. Where state must outlive the service, Open() replaces it with a new one on the
 * same file; a second store on that file plays the operator.
 */
#include <gtest/gtest.h>

#include "RatingServiceFixture.h"
#include "ServerTestSupport.h"
#include "wire/PayloadCipher.h"
#include "server/HubError.h"
#include "server/RatingService.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using server::HubError;
using server::ManualClock;
using server::RatingService;

// Each test begins one hour into the first period, which is why a first look at the time left
// gives seven days less an hour.
class RatingServiceTest : public RatingServiceFixture {
 protected:
  RatingServiceTest() : RatingServiceFixture(kStart + kHour) {}

  // Registers a player and gives it a score through a checked "SetScore".
  void Scored(const std::string& guid, int64_t score) {
    rating->Registration(Player(guid));
    // A zero score stops at registration, which leaves the player ranked with 0 and sends no
    // score.
    if (score > 0) rating->SetScore(Player(guid, static_cast<double>(score)), CheckValue(score));
  }
};

TEST_F(RatingServiceTest, RegistersAPlayerOnceAndKnowsItAfterwards) {
  EXPECT_EQ(rating->CheckUser(Player("p1")), "false");
  rating->Registration(Player("p1", 120));
  EXPECT_EQ(rating->CheckUser(Player("p1")), "true");
  EXPECT_EQ(rating->GetScore(Player("p1")), 0);  // the record's score carries no check value
  rating->Registration(Player("p1", 900));       // registering again changes nothing
  EXPECT_EQ(rating->GetScore(Player("p1")), 0);
  // Two registrations under one guid count as one player.
  EXPECT_FLOAT_EQ(rating->CountUsers(), 1.0f);
  EXPECT_THROW(rating->GetRating(Player("stranger")), HubError);
  EXPECT_FALSE(rating->CheckWinner(Player("stranger")));
}

TEST_F(RatingServiceTest, PlayAttemptsComeBackOnePerIntervalUpToTheMaximum) {
  rating->Registration(Player("p"));
  EXPECT_EQ(rating->GetAttemps(Player("p")), 5);
  // Full: the clock stands at one whole interval.
  EXPECT_EQ(rating->GetTimeForAttempts(Player("p")), kHour);
  // All five are used at one moment, so the running interval dates from the first use and the
  // later ones leave it alone.
  for (int i = 0; i < 5; ++i) rating->ReduceAttempt(Player("p"));
  EXPECT_EQ(rating->GetAttemps(Player("p")), 0);
  EXPECT_THROW(rating->ReduceAttempt(Player("p")), HubError);

  // One millisecond short of the hour nothing has come back yet; the next millisecond brings
  // exactly one attempt and a new interval.
  clock->Advance(kHour - 1);
  EXPECT_EQ(rating->GetAttemps(Player("p")), 0);
  EXPECT_EQ(rating->GetTimeForAttempts(Player("p")), 1);
  clock->Advance(1);
  EXPECT_EQ(rating->GetAttemps(Player("p")), 1);
  EXPECT_EQ(rating->GetTimeForAttempts(Player("p")), kHour);
  clock->Advance(kHour / 2);
  EXPECT_EQ(rating->GetTimeForAttempts(Player("p")), kHour / 2);
  rating->ReduceAttempt(Player("p"));  // using one does not restart the running interval
  EXPECT_EQ(rating->GetTimeForAttempts(Player("p")), kHour / 2);

  // A hundred hours would bring back far more than five, but the count stops at the maximum and
  // the surplus time is not saved up.
  clock->Advance(100 * kHour);
  EXPECT_EQ(rating->GetAttemps(Player("p")), 5);
  rating->ReduceAttempt(Player("p"));  // from full, a fresh interval starts now
  EXPECT_EQ(rating->GetTimeForAttempts(Player("p")), kHour);
}

TEST_F(RatingServiceTest, AdAttemptsTurnIntoPlayAttemptsAndComeBackEachDay) {
  rating->Registration(Player("p"));
  // The play attempts are emptied first, because a gain from an advert could not be seen at the
  // maximum.
  for (int i = 0; i < 5; ++i) rating->ReduceAttempt(Player("p"));
  EXPECT_EQ(rating->GetMaxAddsAttempts(), 3);
  EXPECT_EQ(rating->GetAdsAttemps(Player("p")), 3);

  rating->ReduceAdsAttempt(Player("p"));  // the video starts
  EXPECT_EQ(rating->GetAdsAttemps(Player("p")), 2);
  // The ad attempt was already paid when the video started, so closing it adds a play attempt and
  // leaves the ad count at 2.
  rating->AugmentAttempt(Player("p"));  // ... and is closed
  EXPECT_EQ(rating->GetAttemps(Player("p")), 1);
  EXPECT_EQ(rating->GetAdsAttemps(Player("p")), 2);

  // A video whose "ReduceAdsAttempt" got lost still costs one of today's ad attempts.
  rating->AugmentAttempt(Player("p"));
  EXPECT_EQ(rating->GetAttemps(Player("p")), 2);
  EXPECT_EQ(rating->GetAdsAttemps(Player("p")), 1);
  // A start and its close together cost one: the ad count has gone 3, 2, 1 and now 0, after which
  // both calls are refused.
  rating->ReduceAdsAttempt(Player("p"));
  rating->AugmentAttempt(Player("p"));
  EXPECT_EQ(rating->GetAdsAttemps(Player("p")), 0);
  EXPECT_THROW(rating->ReduceAdsAttempt(Player("p")), HubError);
  EXPECT_THROW(rating->AugmentAttempt(Player("p")), HubError);  // no free attempts without a video

  clock->Advance(kDay);
  EXPECT_EQ(rating->GetAdsAttemps(Player("p")), 3);
}

TEST_F(RatingServiceTest, SetScoreTakesOnlyAScoreThatMatchesItsCheckValue) {
  rating->Registration(Player("p"));
  struct Case {
    const char* what;
    double score;
    std::string check;
    bool accepted;
  };
  // The order matters. After 120 is stored, the refused rows mostly carry 150, so one taken by
  // mistake would raise the total and show at once in GetScore.
  const Case cases[] = {
      {"matching", 120, CheckValue(120), true},
      {"another score's value", 150, CheckValue(151), false},
      {"encrypted under another key", 150, CheckValue(150, "fedcba9876543210fedcba9876543210"), false},
      {"not Base64", 150, "not base64!", false},
      {"empty", 150, "", false},
      {"a leading zero", 150, wire::EncryptString(kTestKey, "0150"), false},
      {"a fraction", 150.5, CheckValue(150), false},
      {"negative", -5, CheckValue(-5), false},
      {"lower than the stored total: kept, no error", 100, CheckValue(100), true},
      {"higher again", 300, CheckValue(300), true},
  };
  // Follows the highest score accepted so far: 120 through the refusals, still 120 after the
  // accepted 100, then 300.
  int64_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.accepted) {
      EXPECT_NO_THROW(rating->SetScore(Player("p", c.score), c.check));
      expected = std::max<int64_t>(expected, static_cast<int64_t>(c.score));
    } else {
      EXPECT_THROW(rating->SetScore(Player("p", c.score), c.check), HubError);
    }
    EXPECT_EQ(rating->GetScore(Player("p")), expected);
  }
  // A correct check value does not help a player who was never registered.
  EXPECT_THROW(rating->SetScore(Player("nobody", 10), CheckValue(10)), HubError);
}

// Player "a" reaches 100 two seconds before "c", so "a" is second and "c" third, although both are
// read back as 100.
TEST_F(RatingServiceTest, PlacesFollowScoresAndEqualScoresGoToWhoeverGotThereFirst) {
  Scored("a", 100);
  clock->Advance(1000);
  Scored("b", 200);
  clock->Advance(1000);
  Scored("c", 100);
  Scored("d", 0);
  EXPECT_EQ(rating->GetRating(Player("b")), 1);
  EXPECT_EQ(rating->GetRating(Player("a")), 2);
  EXPECT_EQ(rating->GetRating(Player("c")), 3);
  EXPECT_EQ(rating->GetRating(Player("d")), 4);
  // The list is filled up with zeros to ten entries, so the zero of "d" cannot be told from the
  // padding.
  EXPECT_EQ(rating->GetTop10Scores(), (std::vector<float>{200, 100, 100, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(rating->TOPScore(), 0.0f);  // fewer than ten players

  clock->Advance(1000);
  rating->SetScore(Player("c", 250), CheckValue(250));
  EXPECT_EQ(rating->GetRating(Player("c")), 1);
  EXPECT_EQ(rating->GetRating(Player("b")), 2);
}

TEST_F(RatingServiceTest, TopScoreIsTheTenthPlaceAndTheTopTenHasTenScores) {
  // Scores run from 10 to 120 in steps of ten; counting down from 120, the tenth is 30, and "p1"
  // with 10 comes twelfth.
  for (int i = 1; i <= 12; ++i) Scored("p" + std::to_string(i), i * 10);
  EXPECT_FLOAT_EQ(rating->TOPScore(), 30.0f);
  const auto top = rating->GetTop10Scores();
  ASSERT_EQ(top.size(), 10u);
  EXPECT_FLOAT_EQ(top.front(), 120.0f);
  EXPECT_FLOAT_EQ(top.back(), 30.0f);
  EXPECT_EQ(rating->GetRating(Player("p1")), 12);
}

TEST_F(RatingServiceTest, APeriodEndsWithItsFirstPlaceAsWinnerAndScoresFromZero) {
  Scored("first", 500);
  Scored("second", 300);
  const uint32_t left = rating->GetTime();
  EXPECT_EQ(left % 1000, 0u);
  EXPECT_EQ(left, 7 * kDay - kHour);
  // After 1.5 s the true remainder ends in half a second; rounding up takes only one whole second
  // off the earlier value.
  clock->Advance(1500);
  EXPECT_EQ(rating->GetTime(), 7 * kDay - kHour - 1000);  // whole seconds, rounded up

  // The end moment already belongs to the next period, so the time left is a full seven days again
  // and the scores read 0.
  clock->Set(kStart + 7 * kDay);  // the period is over
  EXPECT_EQ(rating->GetTime(), 7 * kDay);
  EXPECT_EQ(rating->GetScore(Player("first")), 0);
  EXPECT_EQ(rating->GetScore(Player("second")), 0);
  EXPECT_TRUE(rating->CheckWinner(Player("first")));
  EXPECT_FALSE(rating->CheckWinner(Player("second")));

  const std::string form =
      R"({"guid":"first","Name":"Анна \"Зуми\"","City":"Казань","Number":"+79990001122"})";
  // A well-formed claim from a player who did not win is refused, and the winner's own claim still
  // goes through afterwards.
  EXPECT_THROW(rating->SetWinner(server::ParseWinnerText(
                   std::string(R"({"guid":"second","Name":"X","City":"Y","Number":"1"})"))),
               HubError);
  rating->SetWinner(server::ParseWinnerText(form));
  // CheckWinner tells whether a prize is still to be claimed: it turns false after the claim,
  // while Winners() goes on listing the player.
  EXPECT_FALSE(rating->CheckWinner(Player("first")));
  EXPECT_THROW(rating->SetWinner(server::ParseWinnerText(form)), HubError);  // claimed already

  const auto winners = rating->Winners();
  ASSERT_EQ(winners.size(), 1u);
  EXPECT_EQ(winners[0].guid, "first");
  EXPECT_EQ(winners[0].score, 500);
  // A period is identified by the moment it started, not by the moment it ended.
  EXPECT_EQ(winners[0].period, kStart);
  ASSERT_TRUE(winners[0].claim);
  EXPECT_EQ(winners[0].claim->name, "Анна \"Зуми\"");
  EXPECT_EQ(winners[0].claim->number, "+79990001122");

  // A period in which nobody scored has no winner.
  clock->Set(kStart + 14 * kDay);
  // Tick lets the second period end without any player calling; everyone stood at 0, so the list
  // keeps its single winner.
  rating->Tick();
  EXPECT_EQ(rating->Winners().size(), 1u);
}

TEST_F(RatingServiceTest, TheTournamentWindowFramesThePeriods) {
  // 10,001 ms before the start, which rounds up to 11 seconds. The service is reopened because the
  // clock has gone back.
  clock->Set(kStart - 10 * 1000 - 1);
  Open();
  // The status is true while the tournament has yet to start and false once it runs.
  EXPECT_TRUE(rating->GetChampionshipStatus());
  EXPECT_EQ(rating->GetTime(), 11u * 1000);  // counts down to the start
  Scored("early", 50);                       // practice before the start

  clock->Set(kStart);
  EXPECT_FALSE(rating->GetChampionshipStatus());
  EXPECT_EQ(rating->GetScore(Player("early")), 0);  // wiped at the start, nobody wins practice
  EXPECT_FALSE(rating->CheckWinner(Player("early")));

  // With the end three days after the start, the week-long period is cut short and the time left
  // is three days, not seven.
  rating->SetTournamentWindow(kStart, kStart + 3 * kDay);  // the last period is cut at the end
  EXPECT_EQ(rating->GetTime(), 3 * kDay);
  Scored("late", 70);
  clock->Set(kStart + 3 * kDay);
  EXPECT_EQ(rating->GetTime(), 0u);
  EXPECT_TRUE(rating->CheckWinner(Player("late")));
  Scored("after", 90);  // scores after the end are kept but win nothing
  // Thirty days would hold several more periods, but none ends after the tournament does, so the
  // score stays and wins nothing.
  clock->Advance(30 * kDay);
  EXPECT_FALSE(rating->CheckWinner(Player("after")));
  EXPECT_EQ(rating->GetScore(Player("after")), 90);
}

TEST_F(RatingServiceTest, AClosedRatingRefusesScores) {
  rating->Registration(Player("p"));
  rating->SetRatingOpen(false);
  EXPECT_FALSE(rating->GetAccess());
  EXPECT_THROW(rating->SetScore(Player("p", 10), CheckValue(10)), HubError);
  rating->SetRatingOpen(true);
  EXPECT_NO_THROW(rating->SetScore(Player("p", 10), CheckValue(10)));
}

TEST_F(RatingServiceTest, EverythingSurvivesAReopenOfTheDatabase) {
  Scored("a", 400);
  Scored("b", 100);
  // Crossing the period's end makes "a" the winner and clears the scores; "c" then scores in the
  // new period, so the reopened file must hold both.
  clock->Set(kStart + 7 * kDay);
  Scored("c", 10);
  rating->ReduceAttempt(Player("b"));
  rating->ReduceAdsAttempt(Player("b"));
  rating->SetVersionOfApp(7);
  const int questions =
      rating->PublishQuestions(R"([{"TextQuestion":"Q?","Answer":["1","2","3"],"Weight":0}])");

  Open();
  EXPECT_TRUE(rating->CheckWinner(Player("a")));
  EXPECT_EQ(rating->GetScore(Player("c")), 10);
  EXPECT_EQ(rating->GetRating(Player("c")), 1);
  // One of five play attempts and one of three ad attempts were used before the reopening.
  EXPECT_EQ(rating->GetAttemps(Player("b")), 4);
  EXPECT_EQ(rating->GetAdsAttemps(Player("b")), 2);
  EXPECT_FLOAT_EQ(rating->CountUsers(), 3.0f);
  EXPECT_EQ(rating->VersionOfApp(), 7);
  EXPECT_EQ(rating->QuestionsVersion(), questions);
}

TEST_F(RatingServiceTest, TheOperatorsCommandLineIsSeenByARunningService) {
  // Another connection to the same file, as `zumi-server admin` would open.
  server::SqliteStore other(settings.databasePath);
  server::StoreRatingOpen(other, false);
  server::StoreVersionOfApp(other, 9);
  // Taken by the writer's look at the file, once a second.
  EXPECT_TRUE(Eventually([&] { return !rating->GetAccess(); }));
  EXPECT_EQ(rating->VersionOfApp(), 9);
}

}  // namespace
