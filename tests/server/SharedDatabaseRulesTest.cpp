// The rules of two servers on one database: players written by the other (as its change feed
// brings them) and a period the other ended first. Two RatingService objects on one SQLite file
// stand for two nodes; the store below refuses a period's end that is already recorded, as a
// shared database does.
#include <gtest/gtest.h>

#include "ServerTestSupport.h"
#include "server/RatingService.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using server::ManualClock;
using server::RatingService;

// Ends a period only once, whichever node asks: a second end of the same period is refused.
class OnceOnlyRollover final : public server::Store {
 public:
  explicit OnceOnlyRollover(const std::filesystem::path& file) : inner_(file) {}
  void Rollover(const std::string& newPeriodId, const std::optional<server::WinnerRecord>& winner,
                int64_t atMs, const std::optional<server::PeriodRecord>& finished,
                int64_t keepCreditsSinceMs) override {
    if (inner_.GetMeta("period") == newPeriodId)
      throw server::PeriodEndedElsewhere("the period has ended elsewhere");
    inner_.Rollover(newPeriodId, winner, atMs, finished, keepCreditsSinceMs);
  }
  // The rules' writer sends a period's end in a commit of its own.
  void Commit(const std::vector<server::StoreWrite>& writes) override {
    for (const auto& write : writes)
      if (const auto* end = std::get_if<server::RolloverWrite>(&write);
          end && inner_.GetMeta("period") == end->newPeriodId)
        throw server::PeriodEndedElsewhere("the period has ended elsewhere");
    inner_.Commit(writes);
  }
  std::vector<server::PlayerRecord> LoadPlayers() override { return inner_.LoadPlayers(); }
  void InsertPlayer(server::PlayerRecord& player) override { inner_.InsertPlayer(player); }
  void UpdatePlayer(const server::PlayerRecord& player) override { inner_.UpdatePlayer(player); }
  std::vector<server::WinnerRecord> Winners() override { return inner_.Winners(); }
  std::vector<server::PeriodRecord> Periods() override { return inner_.Periods(); }
  int ClaimWins(const std::string& guid, const server::WinnerClaim& claim) override {
    return inner_.ClaimWins(guid, claim);
  }
  void PublishQuestions(const server::QuestionRelease& release) override { inner_.PublishQuestions(release); }
  std::optional<server::QuestionRelease> LatestQuestions() override { return inner_.LatestQuestions(); }
  std::vector<server::QuestionRelease> QuestionReleases() override { return inner_.QuestionReleases(); }
  std::optional<std::string> GetMeta(const std::string& key) override { return inner_.GetMeta(key); }
  void SetMeta(const std::string& key, const std::string& value) override { inner_.SetMeta(key, value); }
  void DeleteMeta(const std::string& key) override { inner_.DeleteMeta(key); }
  bool ChangedElsewhere() override { return inner_.ChangedElsewhere(); }

 private:
  server::SqliteStore inner_;
};

class SharedDatabaseRulesTest : public ::testing::Test {
 protected:
  SharedDatabaseRulesTest() : clock(std::make_shared<ManualClock>(kStart + kDay)) {
    settings = TestSettings(dir);
    settings.tournamentStartMs = kStart;
    settings.periodMs = 7 * kDay;
    a = Node();
    b = Node();
  }
  std::unique_ptr<RatingService> Node() {
    return std::make_unique<RatingService>(settings,
                                           std::make_unique<OnceOnlyRollover>(settings.databasePath), clock);
  }
  void Scored(RatingService& node, const std::string& guid, int64_t score) {
    node.Registration(Player(guid));
    node.SetScore(Player(guid, static_cast<double>(score)), CheckValue(score));
  }
  std::vector<server::PlayerRecord> Stored() {
    return server::SqliteStore(settings.databasePath).LoadPlayers();
  }

  TempFolder dir;
  server::Settings settings;
  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<RatingService> a, b;
};

TEST_F(SharedDatabaseRulesTest, PlayersWrittenByAnotherNodeTakeTheirPlaces) {
  Scored(*b, "known", 50);
  a->ApplyStoredPlayers(Stored(), true);
  Scored(*a, "first", 300);
  Scored(*a, "second", 100);
  EXPECT_EQ(b->CheckUser(Player("first")), "false");

  auto changed = Stored();
  std::erase_if(changed, [](const server::PlayerRecord& p) { return p.guid == "known"; });
  b->ApplyStoredPlayers(changed, false);
  EXPECT_EQ(b->CheckUser(Player("first")), "true");
  EXPECT_EQ(b->GetRating(Player("first")), 1);
  EXPECT_EQ(b->GetRating(Player("second")), 2);
  EXPECT_EQ(b->GetRating(Player("known")), 3);
  EXPECT_FLOAT_EQ(b->CountUsers(), 3.0f);
  const auto top = b->GetTop10Scores();
  ASSERT_GE(top.size(), 3u);
  EXPECT_EQ(top[0], 300.0f);
  EXPECT_EQ(top[1], 100.0f);
  EXPECT_EQ(top[2], 50.0f);

  // A later score moves the player; a complete read agrees with the changes read one by one.
  a->SetScore(Player("second", 400), CheckValue(400));
  b->ApplyStoredPlayers(Stored(), true);
  EXPECT_EQ(b->GetRating(Player("second")), 1);
  EXPECT_EQ(b->GetScore(Player("second")), 400);
  EXPECT_EQ(b->GetTop10Scores(), a->GetTop10Scores());
  EXPECT_EQ(b->GetRating(Player("known")), a->GetRating(Player("known")));
}

TEST_F(SharedDatabaseRulesTest, APeriodEndedByAnotherNodeHasOneWinnerThatEveryNodeKnows) {
  Scored(*a, "winner", 500);
  Scored(*a, "runner-up", 200);
  b->ApplyStoredPlayers(Stored(), true);

  clock->Advance(7 * kDay);  // past the first period's end
  a->Tick();
  a->Flush();
  b->Tick();  // too late: the period has ended, its winner decided
  b->Flush();

  const auto winners = server::SqliteStore(settings.databasePath).Winners();
  ASSERT_EQ(winners.size(), 1u);
  EXPECT_EQ(winners[0].guid, "winner");
  EXPECT_EQ(a->Periods().size(), 1u);
  for (RatingService* node : {a.get(), b.get()}) {
    EXPECT_TRUE(node->CheckWinner(Player("winner")));
    EXPECT_FALSE(node->CheckWinner(Player("runner-up")));
    EXPECT_EQ(node->GetScore(Player("winner")), 0);
    EXPECT_EQ(node->GetTime(), a->GetTime());
  }
  // The claim goes through either node.
  b->SetWinner(server::WinnerText{"winner", "Ann", "Town", "+100"});
  EXPECT_FALSE(b->CheckWinner(Player("winner")));
  EXPECT_TRUE(server::SqliteStore(settings.databasePath).Winners()[0].claim.has_value());
}

}  // namespace
