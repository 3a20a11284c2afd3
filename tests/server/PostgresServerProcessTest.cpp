// zumi-server on PostgreSQL as the operator runs it: the game's story over loopback, a kill -9,
// the operator's commands, and a tournament moved from a SQLite file with the players file.
#include <gtest/gtest.h>

#include <fstream>

#include "ServerTestSupport.h"
#include "server/PlayersFile.h"
#include "server/SqliteStore.h"
#include "server/pg/PostgresStore.h"
#include "tests/support/PostgresServer.h"

namespace {

using namespace servertest;
using nlohmann::json;
using namespace std::string_literals;
using server::PlayerRecord;

// Runs the real server program as a child process against a throwaway PostgreSQL database, and
// talks to it over the hub, HTTP and the admin command line. SetUp starts PostgreSQL, creates the
// database and writes the settings file; the helpers then build the argument lists that servers
// and commands share. State passes between processes only through the database and files, so a
// test that ends one process and starts another shows what was really stored. The server's stderr
// goes to a log in the test's folder, which is read for failure messages and to check that the
// password stays out of it.
class PostgresServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before anything that uses PostgreSQL: where there is none, the test is skipped
    // and pg stays null.
    ZUMI_SKIP_WITHOUT_POSTGRES();
    pg = std::make_unique<testsupport::PostgresServer>();
    url = pg->CreateDatabase("tournament");
    settingsFile = dir / "settings.json";
    json settings = {{"payloadKey", kTestKey},
                     {"questionsSeed", (SourceDir() / "config" / "questions_ru.json").string()},
                     {"plausibility", {{"enabled", false}}},  // scores without runs played
                     {"postgres", {{"poolSize", 3}}}};
    // The unnamed stream closes the file at the end of this statement, so a server started later
    // reads it whole.
    std::ofstream(settingsFile) << settings.dump(2);
  }

  // Port 0 lets the system pick a free port, so tests can run side by side; WaitListening gives
  // the real one, or 0 when the server did not come up.
  std::vector<std::string> Serve() const {
    return {"--listen", "127.0.0.1:0", "--db", url, "--settings", settingsFile.string()};
  }
  // The database is a parameter because the move between stores runs the same commands on a SQLite
  // path and on a PostgreSQL URL.
  std::vector<std::string> Admin(const std::string& database, std::vector<std::string> command) const {
    std::vector<std::string> args = {"admin", "--db", database, "--settings", settingsFile.string()};
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }
  SpawnOptions Logged() const { return SpawnOptions{.stderrFile = (dir / "server.log").string()}; }

  // Declared first and so destroyed last: PostgreSQL is shut down before the folder is removed.
  TempFolder dir;
  std::unique_ptr<testsupport::PostgresServer> pg;
  std::string url;
  std::filesystem::path settingsFile;
};

TEST_F(PostgresServerProcessTest, TheGamesStorySurvivesAKillAndTheLogNeverShowsThePassword) {
  {
    ServerProcess process(Serve(), {}, Logged());
    const uint16_t port = process.WaitListening();
    ASSERT_NE(port, 0) << ReadAll(dir / "server.log");
    BlockingHubClient client(HubUrl(port));
    EXPECT_EQ(client.Invoke("GetAccess", json::array())["result"], true);
    client.Invoke("Registration", json::array({UserText("survivor")}));
    client.Invoke("Registration", json::array({UserText("other")}));
    client.Invoke("ReduceAttempt", json::array({UserText("survivor")}));
    // The score travels with its check value, and the reply is tested for an error here because
    // the checks after the restart depend on this score being accepted.
    const json done = client.Invoke("SetScore", json::array({UserText("survivor", 777), CheckValue(777)}));
    ASSERT_FALSE(done.contains("error")) << done.dump();
    client.Invoke("SetScore", json::array({UserText("other", 300), CheckValue(300)}));
    EXPECT_EQ(client.Invoke("GetRating", json::array({UserText("other")}))["result"], 2);
    EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofquestions").body, "1");
    // SIGKILL cannot be caught, so the server gets no chance to save anything on the way out.
    // Whatever the next server shows must have been stored by the time the calls were answered.
    process.Signal(SIGKILL);  // right after the completions arrived
    ASSERT_TRUE(process.Wait().has_value());
  }
  ServerProcess restarted(Serve(), {}, Logged());
  const uint16_t port = restarted.WaitListening();
  ASSERT_NE(port, 0) << ReadAll(dir / "server.log");
  {
    BlockingHubClient client(HubUrl(port));
    EXPECT_EQ(client.Invoke("GetScore", json::array({UserText("survivor")}))["result"], 777);
    EXPECT_EQ(client.Invoke("GetRating", json::array({UserText("survivor")}))["result"], 1);
    // The single ReduceAttempt made before the kill is still counted.
    EXPECT_EQ(client.Invoke("GetAttemps", json::array({UserText("survivor")}))["result"], 4);
    EXPECT_EQ(client.Invoke("CountUsers", json::array())["result"], 2.0);
  }
  // The operator's command line on the same database, while the server runs.
  EXPECT_EQ(RunServerCommand(Admin(url, {"rating", "close"})).exitCode, 0);
  EXPECT_EQ(RunServerCommand(Admin(url, {"app-version", "7"})).exitCode, 0);
  // The server looks for the operator's changes once a second.
  EXPECT_TRUE(
      Eventually([&] { return HttpRequest(port, "GET", "/weatherforecast/versionofapp").body == "7"; }));
  {
    // GetAccess was true before the kill. The rating was closed before the app version was set, so
    // once the new version is visible the closing is expected to be in force too.
    BlockingHubClient client(HubUrl(port));
    EXPECT_EQ(client.Invoke("GetAccess", json::array())["result"], false);
  }
  const RunResult status = RunServerCommand(Admin(url, {"status"}));
  EXPECT_NE(status.out.find("players:          2"), std::string::npos) << status.out;
  // The server is stopped before the log is read, so the log also covers its shutdown.
  ASSERT_TRUE(restarted.Terminate().has_value());

  const std::string log = ReadAll(dir / "server.log");
  // The masked URL must be present: without this check, a log that never mentioned the database
  // would pass the password check too.
  EXPECT_NE(log.find("zumi:***@127.0.0.1:" + std::to_string(pg->Port()) + "/tournament"), std::string::npos)
      << log;
  EXPECT_EQ(log.find(pg->Password()), std::string::npos) << log;
}

TEST_F(PostgresServerProcessTest, AServerThatCannotReachTheDatabaseSaysWhyWithoutThePassword) {
  // SetUp has already created the database and its URL, so the address is well formed and only the
  // connection can fail.
  pg->Stop();
  const RunResult start = RunServerCommand(Serve(), {}, Logged());
  EXPECT_EQ(start.exitCode, 1);
  const std::string log = ReadAll(dir / "server.log");
  EXPECT_NE(log.find("cannot start: cannot connect to the database"), std::string::npos) << log;
  EXPECT_EQ(log.find(pg->Password()), std::string::npos) << log;
}

// A tournament moves from its SQLite file to PostgreSQL: export-players from the one, import-players
// into the other, every field and run credit kept; the file from PostgreSQL is the same file.
TEST_F(PostgresServerProcessTest, ATournamentMovesFromSqliteToPostgresWithThePlayersFile) {
  const std::string sqlite = (dir / "rating.db").string();
  {
    // More players than one batch of the import's inserts; odd text; credits on every third.
    std::ofstream seed(dir / "seed.jsonl", std::ios::binary);
    seed << server::PlayersFileHeader() << "\n";
    for (int i = 1; i <= 2500; ++i) {
      PlayerRecord p;
      p.id = i;
      p.guid = "guid-" + std::to_string(i);
      // Player 7 has a quote, a line break and a NUL byte in the name. The s suffix keeps the text
      // after the NUL; a plain literal would be cut there.
      p.name = i == 7 ? "Аня \"q\"\n\0x"s : "Player " + std::to_string(i);
      // Scores repeat every 1000 players (1 and 1001 both get 37), so the imported table contains
      // ties.
      p.score = (i * 37) % 1000;
      p.scoredAtMs = 1'736'200'000'000 + i;
      p.attempts = i % 6;
      p.attemptsStampMs = 1'736'200'100'000;
      p.adAttempts = i % 4;
      p.adDay = 20094;
      p.adCredits = i % 2;
      p.createdAtMs = 1'736'100'000'000 + i;
      // 833 of the 2500 numbers are divisible by 3, and two credits each make the 1666 the import
      // reports below.
      if (i % 3 == 0) p.credits = {{1'736'200'000'000 + i, std::nullopt}, {1'736'200'050'000, 300}};
      seed << server::PlayerLineText(p) << "\n";
    }
  }
  // The seed stream was closed by the block above, so the command sees every line.
  ASSERT_EQ(RunServerCommand(Admin(sqlite, {"import-players", (dir / "seed.jsonl").string()})).exitCode, 0);
  const auto file = dir / "players.jsonl";
  const RunResult exported = RunServerCommand(Admin(sqlite, {"export-players", file.string()}));
  ASSERT_EQ(exported.exitCode, 0);
  EXPECT_EQ(exported.out, "exported 2500 players to " + file.string() + "\n");

  const RunResult imported = RunServerCommand(Admin(url, {"import-players", file.string()}));
  ASSERT_EQ(imported.exitCode, 0);
  EXPECT_EQ(imported.out, "imported 2500 players (1666 run credits) from " + file.string() + "\n");

  const auto before = server::SqliteStore(sqlite).LoadPlayers();
  const auto after = server::pg::PostgresStore(url).LoadPlayers();
  ASSERT_EQ(after.size(), before.size());
  // Stops at the first difference instead of printing up to 2500 of them.
  for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(Fields(after[i]), Fields(before[i])) << i;

  const auto again = dir / "again.jsonl";
  ASSERT_EQ(RunServerCommand(Admin(url, {"export-players", again.string()})).exitCode, 0);
  // Compares the whole text, so the order of the players and the way each value is written must
  // match between the two stores, not just the values.
  EXPECT_EQ(ReadAll(again), ReadAll(file));

  // Full now: only with --replace; and a bad file changes nothing, naming its line.
  EXPECT_EQ(RunServerCommand(Admin(url, {"import-players", file.string()})).exitCode, 1);
  // Both lines are valid alone; the second repeats the identifier \"a\". Passing --replace rules
  // out a refusal over the players already there, and the count of 2500 afterwards shows the old
  // ones are not removed for a file that is then refused.
  std::ofstream(dir / "bad.jsonl")
      << R"({"format":"zumi-players","version":1})"
      << "\n"
      << R"({"guid":"a","name":"","score":1,"scoredAt":0,"attempts":5,"attemptsStamp":0,"adAttempts":3,"adDay":0,"adCredits":0,"createdAt":0})"
      << "\n"
      << R"({"guid":"a","name":"","score":2,"scoredAt":0,"attempts":5,"attemptsStamp":0,"adAttempts":3,"adDay":0,"adCredits":0,"createdAt":0})"
      << "\n";
  const RunResult bad =
      RunServerCommand(Admin(url, {"import-players", "--replace", (dir / "bad.jsonl").string()}));
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(server::pg::PostgresStore(url).LoadPlayers().size(), 2500u);

  // The server on PostgreSQL ranks the imported players and gives new ones later ids.
  ServerProcess process(Serve(), {}, Logged());
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0) << ReadAll(dir / "server.log");
  BlockingHubClient client(HubUrl(port));
  EXPECT_EQ(client.Invoke("CountUsers", json::array())["result"], 2500.0);
  client.Invoke("Registration", json::array({UserText("newcomer")}));
  EXPECT_EQ(client.Invoke("CountUsers", json::array())["result"], 2501.0);
  // Stopped first, so the store is read after the server has finished with it.
  ASSERT_TRUE(process.Terminate().has_value());
  const auto players = server::pg::PostgresStore(url).LoadPlayers();
  EXPECT_EQ(players.back().guid, "newcomer");
  // The imported ids run up to 2500, so a new player must get a higher one or it would collide.
  // The exact id is left open.
  EXPECT_GT(players.back().id, 2500);  // from a block of ids the database gave this server
}

}  // namespace
