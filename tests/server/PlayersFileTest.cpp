// The operator's players file: `zumi-server admin export-players` and `import-players`.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ServerTestSupport.h"
#include "server/AdminCommand.h"
#include "server/DatabaseLock.h"
#include "server/PlayersFile.h"
#include "server/RatingService.h"
#include "server/SqliteStore.h"

namespace {

using namespace servertest;
using server::PlayerRecord;
using server::SqliteStore;

// Drives the players file commands in-process: tests seed a SQLite database, call the admin entry
// point through the fixture's helper, and judge the exit code, the two captured streams and the
// players then in the database. Each test has its own temporary folder, and the settings point the
// database into it. Stores are opened briefly and closed again, so every check reads what was
// really written to disk. Exit code 0 is success, 1 a refusal that leaves the data as it was, 2 a
// command line that is not understood.
constexpr const char* kHeader = R"({"format":"zumi-players","version":1})";

class PlayersFileTest : public ::testing::Test {
 protected:
  PlayersFileTest() : settings(TestSettings(dir)) {}

  struct Outcome {
    int code;
    std::string out;
    std::string err;
  };
  // Runs the command inside the test process with string streams for its output, so exact texts
  // can be compared. The settings are a parameter because the round trip imports into a second
  // database; the overload below uses the fixture's own.
  Outcome Admin(const std::vector<std::string>& args, const server::Settings& on) {
    std::ostringstream out, err;
    const int code = server::RunAdminCommand(args, on, out, err);
    return {code, out.str(), err.str()};
  }
  Outcome Admin(const std::vector<std::string>& args) { return Admin(args, settings); }

  // The unnamed stream is destroyed at the end of its statement, so the text is flushed and the
  // file closed before the path is handed back. Binary mode keeps line ends as given. A second
  // call with the same name replaces the earlier text.
  std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
    auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Two players, one with a restore credit and an ordinary one, one with odd text.
  void SeedPlayers() {
    // Local to this method, so the database is closed again before an admin command opens the same
    // path.
    SqliteStore store(settings.databasePath);
    PlayerRecord a;
    a.guid = "guid-a";
    a.name = "Аня \"quoted\"\n";
    a.score = 1200;
    a.scoredAtMs = 1'736'200'000'123;
    a.attempts = 2;
    a.attemptsStampMs = 1'736'200'100'000;
    a.adAttempts = 1;
    a.adDay = 20094;
    a.adCredits = 1;
    a.createdAtMs = 1'736'100'000'000;
    store.InsertPlayer(a);
    // Set after the insert, so it is the update that stores them. One credit has no second value
    // and the other has 300: both forms must survive the file, and together they are the \"2 run
    // credits\" the import reports.
    a.credits = {{1'736'200'000'000, std::nullopt}, {1'736'200'050'000, 300}};
    store.UpdatePlayer(a);
    PlayerRecord b;
    // A quote and SQL text in the identifier: it comes back unchanged only if it is handled as
    // data and never becomes part of a statement.
    b.guid = "x'); DROP TABLE players; --";
    b.score = 0;
    b.attempts = 5;
    store.InsertPlayer(b);
  }

  // Declared before the settings because the constructor builds them from this folder; swapping
  // the two would use the folder before it exists.
  TempFolder dir;
  server::Settings settings;
};

TEST_F(PlayersFileTest, ExportThenImportIntoAnEmptyDatabaseGivesBackTheSamePlayers) {
  SeedPlayers();
  const auto file = dir / "players.jsonl";
  const Outcome exported = Admin({"export-players", file.string()});
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, "exported 2 players to " + file.string() + "\n");

  // Only the database path differs, so the source database stays untouched for the comparison
  // below.
  server::Settings fresh = settings;
  fresh.databasePath = (dir / "fresh.db").string();
  const Outcome imported = Admin({"import-players", file.string()}, fresh);
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 2 players (2 run credits) from " + file.string() + "\n");

  const auto before = SqliteStore(settings.databasePath).LoadPlayers();
  const auto after = SqliteStore(fresh.databasePath).LoadPlayers();
  // Must stop the test on a mismatch, since the loop indexes both lists by the same position.
  // Comparing by position also means the order of the players has to survive.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Fields(after[i]), Fields(before[i])) << i;

  // A second export refuses to write over the first.
  EXPECT_EQ(Admin({"export-players", file.string()}).code, 1);
}

TEST_F(PlayersFileTest, ImportedPlayersAreRankedByTheServerThatStartsOnTheFile) {
  // No ids: the file gives them in its order. Equal scores: the earlier reached ranks higher.
  std::string text = std::string(kHeader) + "\n";
  // The file order is low, late, early, the reverse of the expected ranking, so ranks taken from
  // file order or from the new ids would fail.
  for (const auto& [guid, score, at] :
       std::vector<std::tuple<std::string, int, int64_t>>{{"low", 10, 1'736'122'000'000},
                                                          {"late", 500, 1'736'123'000'000},
                                                          {"early", 500, 1'736'122'500'000}})
    text += R"({"guid":")" + guid + R"(","name":"","score":)" + std::to_string(score) + R"(,"scoredAt":)" +
            std::to_string(at) +
            R"(,"attempts":5,"attemptsStamp":0,"adAttempts":3,"adDay":0,"adCredits":0,"createdAt":0})" + "\n";
  ASSERT_EQ(Admin({"import-players", WriteFile("seed.jsonl", text).string()}).code, 0);

  // Counted from this start, low scored after 400 s, early after 900 s and late after 1400 s, and
  // the manual clock stands at 2400 s, well inside the seven-day period.
  settings.tournamentStartMs = 1'736'121'600'000;  // the scores belong to the running period
  settings.periodMs = 7LL * 24 * 3600 * 1000;
  server::RatingService rating(settings, std::make_unique<SqliteStore>(settings.databasePath),
                               std::make_shared<server::ManualClock>(1'736'124'000'000));
  EXPECT_FLOAT_EQ(rating.CountUsers(), 3.0f);
  // Early and late both have 500 points, so only the time of scoring separates ranks 1 and 2; low
  // has 10 points and comes third.
  EXPECT_EQ(rating.GetRating(Player("early")), 1);
  EXPECT_EQ(rating.GetRating(Player("late")), 2);
  EXPECT_EQ(rating.GetRating(Player("low")), 3);
}

TEST_F(PlayersFileTest, ABadFileIsRefusedWithItsLineAndChangesNothing) {
  const std::string good =
      R"({"guid":"g1","name":"n","score":1,"scoredAt":2,"attempts":3,"attemptsStamp":4,"adAttempts":0,"adDay":5,"adCredits":0,"createdAt":6})";
  // The same fields without braces or guid, so a case can add its own. Some cases append a key
  // that is already here, such as a score of -1 after the score of 1, and expect the later value
  // to be the one judged.
  const std::string fields =
      R"("name":"n","score":1,"scoredAt":2,"attempts":3,"attemptsStamp":4,"adAttempts":0,"adDay":5,"adCredits":0,"createdAt":6)";
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "the players file is empty"},
      {good + "\n", "line 1: not a players file"},
      {R"({"format":"zumi-players","version":2})"
       "\n",
       "line 1: players file version 2 is not known here"},
      {std::string(kHeader) + "\n" + good + "\n{\"guid\":\"g2\"," + fields + "\n", "line 3: not valid JSON"},
      {std::string(kHeader) + "\n" + good + "\n[1,2]\n", "line 3: not a JSON object"},
      {std::string(kHeader) + "\n\n" + good + "\n" + good + "\n",
       "line 4: the identifier \"g1\" is on an earlier line too"},
      {std::string(kHeader) + "\n{\"id\":4,\"guid\":\"a\"," + fields + "}\n{\"id\":4,\"guid\":\"b\"," +
           fields + "}\n",
       "line 3: the id 4 is on an earlier line too"},
      {std::string(kHeader) + "\n{\"guid\":\"\"," + fields + "}\n", "line 2: \"guid\" is empty"},
      {std::string(kHeader) + "\n{\"guid\":7," + fields + "}\n", "line 2: \"guid\" is not a string"},
      {std::string(kHeader) + "\n" +
           R"({"guid":"g","name":"n","score":1})"
           "\n",
       "line 2: \"scoredAt\" is missing"},
      {std::string(kHeader) + "\n{\"guid\":\"g\",\"nick\":1," + fields + "}\n",
       "line 2: unknown field \"nick\""},
      {std::string(kHeader) + "\n{\"guid\":\"g\"," + fields + ",\"score\":-1}\n",
       "line 2: \"score\" is out of range"},
      {std::string(kHeader) + "\n{\"guid\":\"g\"," + fields + ",\"attempts\":1.5}\n",
       "line 2: \"attempts\" is not a whole number"},
      {std::string(kHeader) + "\n{\"guid\":\"g\"," + fields + ",\"attempts\":4294967296}\n",
       "line 2: \"attempts\" is out of range"},
      {std::string(kHeader) + "\n{\"guid\":\"g\"," + fields + ",\"createdAt\":18446744073709551615}\n",
       "line 2: \"createdAt\" is out of range"},
      {std::string(kHeader) + "\n{\"guid\":\"g\"," + fields + ",\"credits\":[{\"startedAt\":1,\"x\":2}]}\n",
       "line 2: unknown field \"x\" in a run credit"},
      {std::string(kHeader) + "\n{\"guid\":\"g\"," + fields + ",\"credits\":{}}\n",
       "line 2: \"credits\" is not a list"},
  };
  // The database already has its question list and rules; a refused file leaves no player.
  { SqliteStore store(settings.databasePath); }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const auto file = WriteFile("bad.jsonl", cases[i].text);
    const Outcome outcome = Admin({"import-players", file.string()});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find(cases[i].message), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("nothing was imported"), std::string::npos) << outcome.err;
    // Opened anew for each case, after the command has finished, so a player left behind by any
    // refused file is seen under that case's trace number.
    EXPECT_TRUE(SqliteStore(settings.databasePath).LoadPlayers().empty());
  }
}

TEST_F(PlayersFileTest, ADatabaseWithPlayersTakesAFileOnlyWithReplace) {
  SeedPlayers();
  // Reuses the identifier of the seeded player who has run credits, but with another id and score
  // and no credits, so a merge of old and new data would show in the checks below.
  const std::string one =
      std::string(kHeader) + "\n" +
      R"({"id":9,"guid":"guid-a","name":"","score":5,"scoredAt":1,"attempts":1,"attemptsStamp":1,"adAttempts":0,"adDay":0,"adCredits":0,"createdAt":1})"
      "\n";
  const auto file = WriteFile("one.jsonl", one);
  const Outcome refused = Admin({"import-players", file.string()});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("already holds 2 players"), std::string::npos) << refused.err;
  EXPECT_EQ(SqliteStore(settings.databasePath).LoadPlayers().size(), 2u);

  const Outcome replaced = Admin({"import-players", "--replace", file.string()});
  ASSERT_EQ(replaced.code, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "imported 1 players (0 run credits) in place of 2 from " + file.string() + "\n");
  const auto players = SqliteStore(settings.databasePath).LoadPlayers();
  ASSERT_EQ(players.size(), 1u);
  // The id written in the file is kept, not replaced by the next free one.
  EXPECT_EQ(players[0].id, 9);
  EXPECT_EQ(players[0].score, 5);
  EXPECT_TRUE(players[0].credits.empty());  // the old player's credits went with it

  // An unknown option gives 2, not the 1 of a refused import, so a script can tell a mistyped
  // command from a refusal.
  EXPECT_EQ(Admin({"import-players", "--merge", file.string()}).code, 2);
}

TEST_F(PlayersFileTest, ImportWaitsForTheServerToStopWhileExportWorksBesideIt) {
  SeedPlayers();
  const auto file = dir / "players.jsonl";
  {
    // Holding the lock is enough to look like a running server to the import; no server is
    // started. The block ends the hold before the last import.
    server::DatabaseLock runningServer(settings.databasePath);
    ASSERT_EQ(Admin({"export-players", file.string()}).code, 0);
    // With --replace the players already present are no reason to refuse, which leaves the lock as
    // the only one.
    const Outcome refused = Admin({"import-players", "--replace", file.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("a zumi-server is running"), std::string::npos) << refused.err;
  }
  // The same command as the refused one, now accepted because the lock is gone; the two exported
  // players replace themselves.
  EXPECT_EQ(Admin({"import-players", "--replace", file.string()}).code, 0);
  EXPECT_EQ(SqliteStore(settings.databasePath).LoadPlayers().size(), 2u);
}

}  // namespace
