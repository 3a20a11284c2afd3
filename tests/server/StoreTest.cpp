// The store's contract, the same cases for each store: the SQLite file and PostgreSQL (a server
// of the test's own; skipped where PostgreSQL is not installed).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "ServerTestSupport.h"
#include "server/SqliteStore.h"
#include "server/pg/PostgresStore.h"
#include "tests/support/PostgresServer.h"

namespace {

using namespace servertest;
using server::PlayerRecord;
using server::Store;
using namespace std::string_literals;

// Parameter of the suite: every TEST_P below runs once per value, and Open() chooses the store
// class from it.
enum class Kind { Sqlite, Postgres };
// GoogleTest finds this overload through the enum's namespace when it prints a parameter, so a
// failure names the store instead of showing raw bytes.
void PrintTo(Kind kind, std::ostream* out) { *out << (kind == Kind::Sqlite ? "SQLite" : "PostgreSQL"); }

// One PostgreSQL server for the whole test program, started when a test first wants it.
testsupport::PostgresServer& SharedPostgres() {
  // A function-local static is built on the first call, so a run of SQLite cases alone starts no
  // server. It is destroyed at program exit, which stops the server and removes its folder. With
  // fsync off, writes are faster and would not survive a machine crash, which no test here needs.
  static testsupport::PostgresServer server(testsupport::PostgresOptions{.fsync = false});
  return server;
}

class StoreTest : public ::testing::TestWithParam<Kind> {
 protected:
  // Each PostgreSQL test gets a database of its own on the shared server, so rows of one test
  // cannot show up in another. For SQLite, url stays empty and the fresh folder does the same job.
  void SetUp() override {
    if (GetParam() == Kind::Postgres) {
      // This check has to come before SharedPostgres(), whose constructor throws when no initdb is
      // found.
      ZUMI_SKIP_WITHOUT_POSTGRES();
      url = SharedPostgres().CreateDatabase();
    }
  }
  // A new store, on its own connection, of the test's one database.
  std::unique_ptr<Store> Open() {
    // The path is the same on every call within a test, so a second Open() reaches the same data.
    // The tests use this both to reopen a store and to have two connections at once.
    if (GetParam() == Kind::Sqlite) return std::make_unique<server::SqliteStore>(dir / "rating.db");
    return std::make_unique<server::pg::PostgresStore>(url);
  }

  TempFolder dir;
  std::string url;
};

// The fixed numbers all differ, so a store that swaps two columns is caught when the fields are
// read back. The id is not set here: InsertPlayer writes the one it chose into the record.
PlayerRecord Sample(const std::string& guid, int64_t score) {
  PlayerRecord p;
  p.guid = guid;
  p.name = "Player";
  p.score = score;
  p.scoredAtMs = 11;
  p.attempts = 3;
  p.attemptsStampMs = 22;
  p.adAttempts = 2;
  p.adDay = 33;
  p.adCredits = 1;
  p.createdAtMs = 44;
  return p;
}

// Everything is written through one store, which is destroyed at the end of the inner block. The
// checks then read through a second one, so they see only what reached the database and nothing
// held in memory.
TEST_P(StoreTest, AReopenedStoreHasEverythingThatWasWritten) {
  {
    auto store = Open();
    // Text goes in as bound values, so quotes are only text.
    PlayerRecord tricky = Sample("x'); DROP TABLE players; --", 50);
    store->InsertPlayer(tricky);
    PlayerRecord plain = Sample("plain", 70);
    store->InsertPlayer(plain);
    EXPECT_NE(tricky.id, plain.id);
    plain.score = 90;
    plain.adCredits = 0;
    // Each credit is a start time and an optional second value. The rollover below drops those
    // that started before 1600: here 1500 goes, while 1600 (not before the limit) and 1700 stay.
    // Both of the other player's, 1300 and 1400, are too old, yet 1400 stays as that player's
    // newest.
    plain.credits = {{1500, std::nullopt}, {1600, 77}, {1700, std::nullopt}};
    store->UpdatePlayer(plain);
    tricky.credits = {{1300, std::nullopt}, {1400, std::nullopt}};
    store->UpdatePlayer(tricky);

    server::WinnerRecord winner;
    winner.period = 1000;
    winner.playerId = plain.id;
    winner.guid = "plain";
    winner.score = 90;
    winner.decidedAtMs = 2000;
    server::PeriodRecord finished;
    finished.startMs = 1000;
    finished.endMs = 2000;
    finished.players = 2;
    finished.top = {{1, plain.id, "plain", "Player", 90}, {2, tricky.id, tricky.guid, "Player", 50}};
    // Runs started before 1600 are over, but for each player's newest (a phone asleep may hold it).
    store->Rollover("p:2000", winner, 2000, finished, 1600);
    // The result is the number of wins this call claimed. The second call finds none open and must
    // not overwrite the first claim, so 3000 and the full number are expected below, not 3001.
    EXPECT_EQ(store->ClaimWins("plain", {"Иван", "Омск", "+7 900 000-00-00", 3000}), 1);
    EXPECT_EQ(store->ClaimWins("plain", {"Иван", "Омск", "+7", 3001}), 0);  // nothing left to claim

    store->PublishQuestions({1, "[1]", 10});
    store->PublishQuestions({2, "[2]", 20});
    store->SetMeta("ratingOpen", "0");
    store->SetMeta("gone", "x");
    store->DeleteMeta("gone");
  }
  auto store = Open();
  // The checks by index rely on the order of insertion: the quoted guid first, then "plain".
  const auto players = store->LoadPlayers();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].guid, "x'); DROP TABLE players; --");
  EXPECT_EQ(players[0].score, 0);  // the rollover started the scores from zero
  // The rollover's own time replaces the 11 that Sample set.
  EXPECT_EQ(players[0].scoredAtMs, 2000);
  EXPECT_EQ(players[1].guid, "plain");
  EXPECT_EQ(players[1].name, "Player");
  EXPECT_EQ(players[1].attempts, 3);
  EXPECT_EQ(players[1].attemptsStampMs, 22);
  EXPECT_EQ(players[1].adAttempts, 2);
  EXPECT_EQ(players[1].adDay, 33);
  // The value from UpdatePlayer, not the 1 that was inserted.
  EXPECT_EQ(players[1].adCredits, 0);
  EXPECT_EQ(players[1].createdAtMs, 44);
  EXPECT_EQ(players[0].credits, (std::vector<server::RunCredit>{{1400, std::nullopt}}));
  EXPECT_EQ(players[1].credits, (std::vector<server::RunCredit>{{1600, 77}, {1700, std::nullopt}}));

  const auto winners = store->Winners();
  ASSERT_EQ(winners.size(), 1u);
  EXPECT_EQ(winners[0].score, 90);
  EXPECT_EQ(winners[0].period, 1000);
  EXPECT_EQ(winners[0].playerId, players[1].id);
  ASSERT_TRUE(winners[0].claim.has_value());
  EXPECT_EQ(winners[0].claim->name, "Иван");
  EXPECT_EQ(winners[0].claim->city, "Омск");
  EXPECT_EQ(winners[0].claim->number, "+7 900 000-00-00");
  EXPECT_EQ(winners[0].claim->claimedAtMs, 3000);

  const auto periods = store->Periods();
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].startMs, 1000);
  EXPECT_EQ(periods[0].endMs, 2000);
  EXPECT_EQ(periods[0].players, 2);
  ASSERT_EQ(periods[0].top.size(), 2u);
  EXPECT_EQ(periods[0].top[0].guid, "plain");
  EXPECT_EQ(periods[0].top[1].place, 2);
  // The period keeps its own copy of the result: 50 here, though the player's live score is back
  // at 0.
  EXPECT_EQ(periods[0].top[1].score, 50);

  ASSERT_TRUE(store->LatestQuestions().has_value());
  EXPECT_EQ(store->LatestQuestions()->version, 2);
  EXPECT_EQ(store->LatestQuestions()->plainJson, "[2]");
  ASSERT_EQ(store->QuestionReleases().size(), 2u);
  EXPECT_EQ(store->QuestionReleases()[0].publishedAtMs, 10);
  // No SetMeta wrote this key: Rollover stores its first argument under "period".
  EXPECT_EQ(store->GetMeta("period"), "p:2000");
  EXPECT_EQ(store->GetMeta("ratingOpen"), "0");
  EXPECT_FALSE(store->GetMeta("gone").has_value());
}

TEST_P(StoreTest, AGroupCommitStoresItsWritesInOrderAndAllOrNothing) {
  {
    auto store = Open();
    PlayerRecord first = Sample("first", 10);
    first.id = 7;  // the rules give ids themselves
    PlayerRecord second = Sample("second", 20);
    second.id = 8;
    second.credits = {{1400, std::nullopt}, {1500, std::nullopt}};
    // The same player twice in one batch shows the order. If the rollover ran last, the score
    // would end at 0; applied in sequence it goes 10, 0, 30.
    PlayerRecord firstLater = first;
    firstLater.score = 30;
    firstLater.scoredAtMs = 2500;
    // The flag is true for a player to insert and false for one to update, so firstLater depends
    // on the insert earlier in the same batch. The rollover has neither a winner nor a finished
    // period. A MetaWrite without a value deletes the key, so "ratingOpen" is set and then
    // removed.
    store->Commit({server::PlayerWrite{first, true}, server::PlayerWrite{second, true},
                   server::RolloverWrite{"p:2000", std::nullopt, 2000, std::nullopt, 1600},
                   server::PlayerWrite{firstLater, false}, server::MetaWrite{"ratingOpen", "0"},
                   server::MetaWrite{"ratingOpen", std::nullopt}, server::QuestionsWrite{{1, "[1]", 10}}});

    // A write that fails takes the whole batch with it.
    PlayerRecord clash = Sample("first", 99);  // the same guid again
    // Id 9 is free, so only the guid can clash. The meta write placed before it would succeed
    // alone, and its absence after reopening proves the rollback.
    clash.id = 9;
    EXPECT_THROW(store->Commit({server::MetaWrite{"versionOfApp", "9"}, server::PlayerWrite{clash, true}}),
                 server::StoreError);
    // The store goes on with the next batch.
    store->Commit({server::MetaWrite{"after", "1"}});
    EXPECT_EQ(store->GetMeta("after"), "1");
  }
  auto store = Open();
  const auto players = store->LoadPlayers();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].id, 7);
  EXPECT_EQ(players[0].score, 30);  // written after the rollover
  EXPECT_EQ(players[0].scoredAtMs, 2500);
  EXPECT_EQ(players[1].id, 8);
  EXPECT_EQ(players[1].score, 0);
  // Started before 1600: gone, but for the player's newest run.
  EXPECT_EQ(players[1].credits, (std::vector<server::RunCredit>{{1500, std::nullopt}}));
  EXPECT_EQ(store->GetMeta("period"), "p:2000");
  EXPECT_FALSE(store->GetMeta("ratingOpen").has_value());
  EXPECT_FALSE(store->GetMeta("versionOfApp").has_value());
  ASSERT_TRUE(store->LatestQuestions().has_value());
  EXPECT_EQ(store->LatestQuestions()->plainJson, "[1]");
}

// Ids 1 and 3 are given and must be kept; 0 asks the store to choose. The gap matters: an id taken
// from the row count would be 3 for the third player, which is already in use.
TEST_P(StoreTest, APlayerWithoutAnIdTakesOneNoOtherHas) {
  auto store = Open();
  std::vector<int64_t> ids;
  for (const int64_t given : {1, 3, 0, 0, 0}) {
    PlayerRecord p = Sample("p" + std::to_string(ids.size()), 0);
    p.id = given;
    store->InsertPlayer(p);
    if (given > 0) {
      EXPECT_EQ(p.id, given);
    }
    EXPECT_GT(p.id, 0);
    ids.push_back(p.id);
  }
  // Sorting puts equal ids side by side, so adjacent_find returns end() exactly when all are
  // different.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id given twice";
  EXPECT_EQ(Open()->LoadPlayers().size(), 5u);
}

// ChangedElsewhere reports a foreign write once: the call that returns true also takes note of it,
// so the next returns false until another connection writes again.
TEST_P(StoreTest, AnotherConnectionsWriteIsNoticed) {
  auto server = Open();
  auto admin = Open();
  EXPECT_FALSE(server->ChangedElsewhere());
  server->SetMeta("own", "write");
  EXPECT_FALSE(server->ChangedElsewhere());  // its own writes are no news
  admin->SetMeta("ratingOpen", "0");
  EXPECT_TRUE(server->ChangedElsewhere());
  EXPECT_FALSE(server->ChangedElsewhere());
  admin->PublishQuestions({1, "[]", 5});
  EXPECT_TRUE(server->ChangedElsewhere());
}

// What a player typed is kept byte for byte, whatever the bytes (a NUL, a byte that is no UTF-8).
TEST_P(StoreTest, TextOfAnyBytesComesBackTheSame) {
  // The s suffix keeps the length, so the NUL does not cut the text after "Ann". The doubled
  // backslash puts the four characters \x41 into the text, which must not come back decoded as the
  // letter A.
  const std::string odd = "Ann\0a \xff\xfe 'x' \\x41 Ёж"s;
  {
    auto store = Open();
    PlayerRecord p = Sample("odd", 5);
    p.name = odd;
    store->InsertPlayer(p);
    server::WinnerRecord winner{0, 1, p.id, "odd", 5, 100, std::nullopt};
    server::PeriodRecord finished;
    finished.top = {{1, p.id, "odd", odd, 5}};
    store->Rollover("p:1", winner, 100, finished, 0);
    // The added "c" and "n" make the three texts differ, so mixed-up columns would be noticed.
    EXPECT_EQ(store->ClaimWins("odd", {odd, odd + "c", odd + "n", 200}), 1);
  }
  auto store = Open();
  EXPECT_EQ(store->LoadPlayers().at(0).name, odd);
  // Winners() returns a temporary here, so the claim is copied out before that goes away.
  const auto claim = store->Winners().at(0).claim;
  ASSERT_TRUE(claim.has_value());
  EXPECT_EQ(claim->name, odd);
  EXPECT_EQ(claim->city, odd + "c");
  EXPECT_EQ(claim->number, odd + "n");
  EXPECT_EQ(store->Periods().at(0).top.at(0).name, odd);
}

TEST_P(StoreTest, AFailedWriteChangesNothingAndTheStoreGoesOn) {
  auto store = Open();
  store->PublishQuestions({1, "[1]", 10});
  EXPECT_THROW(store->PublishQuestions({1, "[other]", 11}), server::StoreError);  // the version is taken
  PlayerRecord first = Sample("same", 1);
  store->InsertPlayer(first);
  PlayerRecord again = Sample("same", 2);
  EXPECT_THROW(store->InsertPlayer(again), server::StoreError);  // one record to an identifier

  PlayerRecord next = Sample("next", 3);
  store->InsertPlayer(next);
  // Only the order is checked, not the exact number, so a store may use up an id on the failed
  // insert.
  EXPECT_GT(next.id, first.id);
  EXPECT_EQ(store->LatestQuestions()->plainJson, "[1]");
  const auto players = Open()->LoadPlayers();
  ASSERT_EQ(players.size(), 2u);
  // The score of the first insert; the refused one carried 2.
  EXPECT_EQ(players[0].score, 1);
  // Ids keep rising in a store opened later.
  PlayerRecord later = Sample("later", 0);
  Open()->InsertPlayer(later);
  EXPECT_GT(later.id, next.id);
}

// The last argument turns the parameter into the end of the test's name, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return info.param == Kind::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
