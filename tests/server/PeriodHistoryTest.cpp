/*
 * Checks that a finished period is kept with its dates, player count, top ten and winner, and that
 * it survives a restart. Most fixture tests move a manual clock, let a tick or a reopening end the
 * period, and read the result back from the service, as JSON or through the history command. The
 * migration tests write database files by hand with SQLite to show that an older schema is
 * upgraded and a newer one refused. The last test reads the history over HTTP from a second server
 * on the same settings.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <sqlite3.h>

#include "RatingServiceFixture.h"
#include "ServerTestSupport.h"
#include "server/AdminCommand.h"
#include "server/PeriodHistory.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"
#include "server/SqliteSchema.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using server::ManualClock;
using server::RatingService;

class PeriodHistoryTest : public RatingServiceFixture {
 protected:
  PeriodHistoryTest() : RatingServiceFixture(kStart + kHour) {}

  // Builds the player text by hand so that every player has a name of their own to look for. A
  // score of 0 only registers the player.
  void Scored(const std::string& guid, int64_t score) {
    rating->Registration(server::ParsePlayerText(R"({"guid":")" + guid + R"(","Name":"Name of )" + guid +
                                                 R"(","Score":0.0,"City":null,"Number":null})"));
    if (score > 0) rating->SetScore(Player(guid, static_cast<double>(score)), CheckValue(score));
  }

  // Returns what the command printed. The service is opened again afterwards, so rating stays
  // usable for the rest of the test.
  std::string History() {
    rating.reset();  // the command line opens the file on its own
    std::ostringstream out, err;
    EXPECT_EQ(server::RunAdminCommand({"history"}, settings, out, err), 0) << err.str();
    Open();
    return out.str();
  }
};

TEST_F(PeriodHistoryTest, APeriodsEndKeepsItsFinalTopTenAndWinnerThroughARestart) {
  // The scores rise from 100 to 1200 in the order of registration, so the expected ranking is the
  // reverse and cannot come from insertion order.
  for (int i = 1; i <= 12; ++i) Scored("p" + std::to_string(i), 100 * i);  // p12 first, p3 tenth
  clock->Set(kStart + 7 * kDay + 500);  // the tick comes a moment after the planned end
  rating->Tick();
  Scored("next", 5);  // the new period's scores are not the old one's

  // Reopens the service on the same database, so what follows is read from the file and not from
  // memory.
  Open();
  const auto periods = rating->Periods();
  ASSERT_EQ(periods.size(), 1u);
  const auto& p = periods[0];
  EXPECT_EQ(p.startMs, kStart);
  // The recorded end is the planned one, not the moment of the tick 500 ms later.
  EXPECT_EQ(p.endMs, kStart + 7 * kDay);
  // Counts all the players of the period, including the two outside the top ten.
  EXPECT_EQ(p.players, 12);
  ASSERT_EQ(p.top.size(), 10u);
  for (int place = 1; place <= 10; ++place) {
    EXPECT_EQ(p.top[place - 1].place, place);
    // Place 1 is p12 with 1200 points and place 10 is p3 with 300.
    EXPECT_EQ(p.top[place - 1].guid, "p" + std::to_string(13 - place));
    EXPECT_EQ(p.top[place - 1].name, "Name of p" + std::to_string(13 - place));
    EXPECT_EQ(p.top[place - 1].score, 100 * (13 - place));
  }
  ASSERT_NE(p.Winner(), nullptr);
  EXPECT_EQ(p.Winner()->guid, "p12");

  auto json = server::PeriodsJson(rating->Periods(), rating->Winners());
  EXPECT_EQ(json[0]["start"], "2025-01-06T00:00:00Z");
  EXPECT_EQ(json[0]["end"], "2025-01-13T00:00:00Z");
  EXPECT_EQ(json[0]["winner"]["name"], "Name of p12");
  EXPECT_EQ(json[0]["winner"]["claimed"], false);
  rating->SetWinner(
      server::ParseWinnerText(std::string(R"({"guid":"p12","Name":"N","City":"C","Number":"1"})")));
  // The JSON is a snapshot, so it has to be built again to show the claim.
  json = server::PeriodsJson(rating->Periods(), rating->Winners());
  EXPECT_EQ(json[0]["winner"]["claimed"], true);
  EXPECT_EQ(json[0].dump().find("\"C\""), std::string::npos);  // the claim itself is not part of the history

  const std::string text = History();
  EXPECT_NE(text.find("period 2025-01-06T00:00:00Z to 2025-01-13T00:00:00Z, 12 players"), std::string::npos)
      << text;
  EXPECT_NE(text.find("winner: Name of p12 (p12), 1200 points, claimed"), std::string::npos) << text;
  EXPECT_NE(text.find("10. Name of p3 (p3) 300"), std::string::npos) << text;
  // With 200 points p2 came eleventh, so it must not be listed.
  EXPECT_EQ(text.find("(p2)"), std::string::npos) << text;
}

TEST_F(PeriodHistoryTest, EachKindOfEndIsKeptAndPracticeIsNot) {
  // Practice before the start leaves no period behind.
  rating.reset();
  // The fixture opened its service one hour into the period. This test needs a time before the
  // start, so it takes a fresh file and sets the clock back before opening.
  settings.databasePath = (dir / "practice.db").string();
  clock->Set(kStart - kHour);
  Open();
  Scored("early", 50);
  clock->Set(kStart + kHour);
  rating->Tick();
  EXPECT_TRUE(rating->Periods().empty());

  // Nobody scored: the period is kept, with nobody on top and no winner.
  clock->Set(kStart + 7 * kDay);
  rating->Tick();
  // The operator's new start cuts the running period where it stands.
  Scored("cut", 70);
  clock->Set(kStart + 8 * kDay);
  // The window is two days long and the period seven, so the new period is going to end with the
  // tournament on day 10.
  rating->SetTournamentWindow(kStart + 8 * kDay, kStart + 10 * kDay);
  // The tournament's end ends the last one; a server that was down then ends it late, on time.
  Scored("last", 90);
  clock->Set(kStart + 30 * kDay);
  // No tick is needed: opening the service on day 30 catches up and closes the period that ended
  // on day 10.
  Open();

  const auto periods = rating->Periods();
  ASSERT_EQ(periods.size(), 3u);
  EXPECT_EQ(periods[0].startMs, kStart);
  EXPECT_EQ(periods[0].Winner(), nullptr);
  EXPECT_TRUE(periods[0].top.empty());  // "early" is there with 0 points, which is no place
  EXPECT_EQ(periods[1].startMs, kStart + 7 * kDay);
  EXPECT_EQ(periods[1].endMs, kStart + 8 * kDay);
  ASSERT_NE(periods[1].Winner(), nullptr);
  EXPECT_EQ(periods[1].Winner()->guid, "cut");
  EXPECT_EQ(periods[2].startMs, kStart + 8 * kDay);
  EXPECT_EQ(periods[2].endMs, kStart + 10 * kDay);
  ASSERT_NE(periods[2].Winner(), nullptr);
  EXPECT_EQ(periods[2].Winner()->guid, "last");
  // Three periods but two winners, because nobody scored in the first.
  EXPECT_EQ(rating->Winners().size(), 2u);

  const auto json = server::PeriodsJson(periods, rating->Winners());
  EXPECT_EQ(json[0]["start"], "2025-01-14T00:00:00Z");  // newest first
  // The list is reversed here, so index 2 is the oldest period, the one without a winner.
  EXPECT_TRUE(json[2]["winner"].is_null());
}

// A file written before the past periods were kept: the base tables and nothing else.
void WriteOldFile(const std::string& path) {
  sqlite3* db = nullptr;
  // ASSERT_EQ leaves this helper only, not the test that called it.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The script sets no user_version, so SQLite reports 0 for the file. The period entry in meta
  // says that the period from 1736726400000 is running, and the player's 640 points belong to it.
  const char* sql = R"sql(
CREATE TABLE players(id INTEGER PRIMARY KEY, guid TEXT NOT NULL UNIQUE, name TEXT NOT NULL, score INTEGER NOT NULL,
  scored_at INTEGER NOT NULL, attempts INTEGER NOT NULL, attempts_stamp INTEGER NOT NULL,
  ad_attempts INTEGER NOT NULL, ad_day INTEGER NOT NULL, ad_credits INTEGER NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE winners(id INTEGER PRIMARY KEY, period INTEGER NOT NULL, player_id INTEGER NOT NULL, guid TEXT NOT NULL,
  score INTEGER NOT NULL, decided_at INTEGER NOT NULL, claimed_at INTEGER, claim_name TEXT, claim_city TEXT,
  claim_number TEXT);
CREATE INDEX winners_by_guid ON winners(guid);
CREATE TABLE questions(version INTEGER PRIMARY KEY, plain TEXT NOT NULL, published_at INTEGER NOT NULL);
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO players VALUES(1, 'old', 'Old', 640, 10, 3, 10, 2, 20000, 0, 5);
INSERT INTO winners VALUES(1, 1736121600000, 1, 'old', 900, 1736726400000, NULL, NULL, NULL, NULL);
INSERT INTO meta VALUES('period', 'p:1736726400000');
)sql";
  char* error = nullptr;
  // SQLite allocates the error text, so it has to be released with sqlite3_free, which accepts
  // null when there was no error.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

int UserVersion(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
  // Gives -1 when no row can be read, which no test expects as a version.
  const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
  // The statement has to be finalized first, since sqlite3_close refuses a connection that still
  // has one.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return version;
}

TEST(PeriodHistoryMigrationTest, AnOlderFileKeepsEverythingAndGainsTheHistory) {
  TempFolder dir;
  const std::string file = (dir / "old.db").string();
  WriteOldFile(file);
  ASSERT_EQ(UserVersion(file), 0);
  {
    // Opening the store is what upgrades the file. The block closes it again before the version is
    // read through a separate connection.
    server::SqliteStore store(file);
    const auto players = store.LoadPlayers();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0].score, 640);
    EXPECT_EQ(store.Winners().size(), 1u);
    EXPECT_EQ(store.GetMeta("period"), "p:1736726400000");
    EXPECT_TRUE(store.Periods().empty());
    server::PeriodRecord finished;
    finished.startMs = 1736726400000;
    finished.endMs = 1737331200000;
    finished.players = 1;
    finished.top.push_back({1, 1, "old", "Old", 640});
    // Writes a finished period into the upgraded file, which fails if the new tables are missing.
    // The new period key carries the end of the finished one, 1737331200000, as its start.
    store.Rollover("p:1737331200000", std::nullopt, 1737331200000, finished, 0);
  }
  EXPECT_EQ(UserVersion(file), server::kSchemaVersion);
  server::SqliteStore again(file);  // opening a migrated file changes nothing
  const auto periods = again.Periods();
  ASSERT_EQ(periods.size(), 1u);
  ASSERT_EQ(periods[0].top.size(), 1u);
  EXPECT_EQ(periods[0].top[0].name, "Old");
}

TEST(PeriodHistoryMigrationTest, AFileFromANewerServerIsRefusedUntouched) {
  TempFolder dir;
  const std::string file = (dir / "new.db").string();
  WriteOldFile(file);
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // One version above what this build knows is enough to make the file count as newer.
    sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(server::kSchemaVersion + 1)).c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
  }
  // Written out instead of using EXPECT_THROW because the message is checked as well.
  try {
    server::SqliteStore store(file);
    FAIL() << "opened a file of a newer schema";
  } catch (const server::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("newer zumi-server"), std::string::npos) << e.what();
  }
  // The version is still the higher one, so the refusal came before any upgrade step could rewrite
  // it.
  EXPECT_EQ(UserVersion(file), server::kSchemaVersion + 1);
}

TEST(PeriodHistoryServerTest, TheOperatorsHttpSideListsThePeriodsAfterARestart) {
  TempFolder dir;
  server::Settings settings = TestSettings(dir);
  settings.adminToken = "history-token";
  settings.tournamentStartMs = kStart;
  settings.periodMs = 7 * kDay;
  // Both servers share the clock, so the second one starts at the moment the first one's period
  // ended.
  auto clock = std::make_shared<ManualClock>(kStart + kHour);
  {
    // The block destroys the first server before the second opens the same database.
    server::RatingServer first(settings, clock);
    first.Start();
    first.Rating().Registration(Player("w"));
    first.Rating().SetScore(Player("w", 40), CheckValue(40));
    clock->Set(kStart + 7 * kDay);
    first.Rating().Tick();
    first.Stop();
  }
  server::RatingServer second(settings, clock);
  const uint16_t port = second.Start();
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/periods").status, 401);
  const auto answer = HttpRequest(port, "GET", "/admin/periods", {}, "Bearer history-token");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const auto list = nlohmann::json::parse(answer.body);
  ASSERT_EQ(list.size(), 1u);
  // The second server took no calls that could have created this period, so it must come from the
  // database.
  EXPECT_EQ(list[0]["winner"]["guid"], "w");
  EXPECT_EQ(list[0]["top"][0]["score"], 40);
}

}  // namespace
