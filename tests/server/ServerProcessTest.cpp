// The zumi-server executable as the operator runs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <fstream>

#include "ServerTestSupport.h"

namespace {

using namespace servertest;
using nlohmann::json;

// Gives each test its own folder with a settings file and a database. A server, the commands run
// beside it and a restarted server all get the same two paths, which is how they come to share
// state.
class ServerProcessTest : public ::testing::Test {
 protected:
  ServerProcessTest() {
    settingsFile = dir / "settings.json";
    WriteSettings(json::object());
  }

  // A settings file of the tests' own, so the project's development settings play no part.
  void WriteSettings(const json& extra) {
    // Each call starts again from these defaults, so a later call also undoes what an earlier
    // `extra` had set.
    json settings = {{"payloadKey", kTestKey},
                     {"questionsSeed", (SourceDir() / "config" / "questions_ru.json").string()},
                     {"plausibility", {{"enabled", false}}}};  // scores without runs played
    // update replaces whole top-level members without merging into them: an `extra` with
    // "plausibility" has to bring everything that object needs.
    settings.update(extra);
    std::ofstream(settingsFile) << settings.dump(2);
  }

  // With port 0 the system picks a free port, so the tests learn the real one from WaitListening.
  std::vector<std::string> ServeArguments() const {
    return {"--listen",   "127.0.0.1:0",        "--db", (dir / "rating.db").string(),
            "--settings", settingsFile.string()};
  }

  std::vector<std::string> AdminArguments(std::vector<std::string> command) const {
    std::vector<std::string> args = {"admin", "--db", (dir / "rating.db").string(), "--settings",
                                     settingsFile.string()};
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }

  TempFolder dir;
  std::filesystem::path settingsFile;
};

TEST_F(ServerProcessTest, PrintsOneListeningLineAndStopsCleanlyOnEitherSignal) {
  // Both servers use the same database one after the other, so the second start also depends on
  // the first having let go of it.
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    ServerProcess process(ServeArguments());
    const uint16_t port = process.WaitListening();
    ASSERT_NE(port, 0);
    EXPECT_EQ(process.ListeningLine(), "listening on http://127.0.0.1:" + std::to_string(port));
    {
      // The inner block closes the client before the signal, so the server stops with no hub
      // connection of the test still open.
      BlockingHubClient client(HubUrl(port));
      EXPECT_EQ(client.Invoke("GetAccess", json::array())["result"], true);
    }
    process.Signal(signal);
    const auto status = process.Wait();
    ASSERT_TRUE(status.has_value());
    // Tells a normal exit from a death by the signal itself; the exit code only has a meaning in
    // the first case.
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
}

TEST_F(ServerProcessTest, AScoreAcknowledgedBeforeASigkillIsThereAfterTheRestart) {
  {
    ServerProcess process(ServeArguments());
    const uint16_t port = process.WaitListening();
    ASSERT_NE(port, 0);
    BlockingHubClient client(HubUrl(port));
    client.Invoke("Registration", json::array({UserText("survivor")}));
    client.Invoke("Registration", json::array({UserText("other")}));
    client.Invoke("ReduceAttempt", json::array({UserText("survivor")}));
    const json done = client.Invoke("SetScore", json::array({UserText("survivor", 777), CheckValue(777)}));
    ASSERT_FALSE(done.contains("error")) << done.dump();
    // SIGKILL cannot be caught, so the server has no chance to write anything on its way out: what
    // it acknowledged must have left the process already. The operating system lives on, so this
    // says nothing about a power cut.
    process.Signal(SIGKILL);  // right after the completion arrived
    // Waits until the process is really gone, because a second server on the same database refuses
    // to start.
    ASSERT_TRUE(process.Wait().has_value());
  }
  ServerProcess restarted(ServeArguments());
  const uint16_t port = restarted.WaitListening();
  ASSERT_NE(port, 0);
  BlockingHubClient client(HubUrl(port));
  EXPECT_EQ(client.Invoke("GetScore", json::array({UserText("survivor")}))["result"], 777);
  // The rank is 1 because 777 stands above the other player, who has no score. The 4 attempts
  // below are those left after the one ReduceAttempt.
  EXPECT_EQ(client.Invoke("GetRating", json::array({UserText("survivor")}))["result"], 1);
  EXPECT_EQ(client.Invoke("GetAttemps", json::array({UserText("survivor")}))["result"], 4);
  EXPECT_EQ(client.Invoke("CountUsers", json::array())["result"], 2.0);
}

// Several clients stream "SetScore"; the server is killed at a moment nobody chose, again and
// again. Every acknowledged total is there after each restart, and the file stays sound.
TEST_F(ServerProcessTest, AcknowledgedScoresSurviveRepeatedKillsDuringStreamsFromSeveralClients) {
  constexpr int kClients = 4;
  // Each client thread writes only its own element, and the main thread reads them before the
  // threads start or after they are joined, so no lock is needed. The values carry over from round
  // to round.
  std::array<int64_t, kClients> acknowledged{};
  // The fixed seed repeats the same delays on each run; where the kill lands among the calls still
  // varies with the machine.
  std::mt19937 random(20261225);
  int64_t total = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ServerProcess process(ServeArguments());
    const uint16_t port = process.WaitListening();
    ASSERT_NE(port, 0);
    {
      BlockingHubClient check(HubUrl(port));
      for (int c = 0; c < kClients; ++c) {
        const std::string guid = "stream" + std::to_string(c);
        // Registered in the first round only: later rounds rely on the players having survived the
        // kill as well.
        if (round == 0) check.Invoke("Registration", json::array({UserText(guid)}));
        // At least, not equal: the server may have stored a score whose answer the kill cut off,
        // and then the file is ahead of what the client knows.
        EXPECT_GE(check.Invoke("GetScore", json::array({UserText(guid)}))["result"].get<int64_t>(),
                  acknowledged[c]);
      }
    }
    std::atomic<int64_t> acks{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        try {
          BlockingHubClient client(HubUrl(port));
          const std::string guid = "stream" + std::to_string(c);
          // Goes on just above the last acknowledged score, with a step for each client: client 0
          // sends 1, 2, 3 and client 3 sends 1, 5, 9. The loop has no end of its own; an error or
          // the lost connection ends it.
          for (int64_t score = acknowledged[c] + 1;; score += 1 + c) {
            const json done = client.Invoke(
                "SetScore", json::array({UserText(guid, static_cast<double>(score)), CheckValue(score)}));
            if (done.contains("error")) return;
            // Noted only after the answer has arrived without an error. Noting it before the call
            // would claim scores that the kill may have prevented.
            acknowledged[c] = score;
            ++acks;
          }
        } catch (const std::exception&) {
          // the server is gone
        }
      });
    }
    while (acks < 50) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Once 50 scores are through, waits a further 0 to 300 ms, so the kill falls while the streams
    // are running.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(random)));
    process.Signal(SIGKILL);
    // The kill breaks the connections, which ends the threads through their exception handler.
    // They must be joined before `acknowledged` is read again and before the next round starts new
    // ones.
    for (auto& t : clients) t.join();
    ASSERT_TRUE(process.Wait().has_value());
    total += acks;
  }
  ServerProcess last(ServeArguments());
  const uint16_t port = last.WaitListening();
  ASSERT_NE(port, 0);
  BlockingHubClient check(HubUrl(port));
  for (int c = 0; c < kClients; ++c)
    EXPECT_GE(check.Invoke("GetScore", json::array({UserText("stream" + std::to_string(c))}))["result"]
                  .get<int64_t>(),
              acknowledged[c]);
  // Stops the last server first, so that the sqlite3 tool examines a file no server is working on.
  ASSERT_TRUE(last.Terminate().has_value());
  // Needs the sqlite3 program on the machine. It prints the single line "ok" for a sound database
  // and a list of problems otherwise, so the whole output is compared.
  const std::string integrity = "sqlite3 " + (dir / "rating.db").string() + " 'PRAGMA integrity_check' > " +
                                (dir / "integrity.txt").string();
  ASSERT_EQ(std::system(integrity.c_str()), 0);
  EXPECT_EQ(ReadAll(dir / "integrity.txt"), "ok\n");
  std::cout << "[ figures  ] " << total << " acknowledged scores over 3 kills, none lost\n";
}

TEST_F(ServerProcessTest, TheOperatorSeesTheRefusedScores) {
  WriteSettings({{"plausibility", {{"enabled", true}}}, {"adminToken", "op"}});
  ServerProcess process(ServeArguments());
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);
  BlockingHubClient client(HubUrl(port));
  client.Invoke("Registration", json::array({UserText("cheat")}));
  // The player has started no run, so 100000 is refused although its check value is right.
  const json refused =
      client.Invoke("SetScore", json::array({UserText("cheat", 100000), CheckValue(100000)}));
  EXPECT_NE(refused.value("error", "").find("The score is more than the runs started can have scored."),
            std::string::npos)
      << refused.dump();
  EXPECT_TRUE(
      client.Invoke("SetScore", json::array({UserText("cheat", 5), CheckValue(6)})).contains("error"));
  EXPECT_EQ(client.Invoke("GetScore", json::array({UserText("cheat")}))["result"], 0);

  const json status = json::parse(HttpRequest(port, "GET", "/admin/status", "", "Bearer op").body);
  // The second refusal counts under the check value alone, though no run was started for that
  // score either: each refused call adds to one counter.
  EXPECT_EQ(status["refusedScores"]["implausible"], 1) << status.dump();
  EXPECT_EQ(status["refusedScores"]["checkValue"], 1) << status.dump();
  // The command line reads them from the file, where the server's tick puts them: a tick
  // between the two refusals writes the first alone, so wait for both.
  const std::string expected =
      "refused scores:   1 implausible, 1 with a wrong check value, 0 while closed, 0 other";
  std::string line;
  // Runs the command up to 100 times with 50 ms between, and keeps the last output for the failure
  // message.
  for (int i = 0; i < 100 && line.find(expected) == std::string::npos; ++i) {
    line = RunServerCommand(AdminArguments({"status"})).out;
    if (line.find(expected) == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(line.find(expected), std::string::npos) << line;
}

TEST_F(ServerProcessTest, ThePublishedQuestionListDecryptsWithOpensslToTheSeed) {
  ServerProcess process(ServeArguments());
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);
  EXPECT_EQ(HttpRequest(port, "GET", "/weatherforecast/versionofquestions").body, "1");
  const HttpResult questions = HttpRequest(port, "GET", "/weatherforecast");
  ASSERT_EQ(questions.status, 200);
  std::ofstream(dir / "questions.b64") << questions.body;

  std::string hexKey;
  // openssl takes the key in hexadecimal, so each character of the key becomes two digits: 'a' is
  // byte 0x61 and gives "61". The 32 characters are thus the 32 bytes that AES-256 needs. With a
  // plain char, a negative value would print more than two digits.
  for (const unsigned char c : std::string(kTestKey)) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", c);
    hexKey += pair;
  }
  const std::string command = "openssl enc -aes-256-cbc -d -K " + hexKey +
                              " -iv 00000000000000000000000000000000 -base64 -A -in " +
                              (dir / "questions.b64").string() + " -out " + (dir / "questions.json").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string seed = ReadAll(SourceDir() / "config" / "questions_ru.json");
  // Compared byte for byte, so the server may not reformat the list: parsing the seed and dumping
  // it again would already fail here.
  EXPECT_EQ(ReadAll(dir / "questions.json"), seed);
  const json list = json::parse(seed);
  // A check of the seed itself: it needs at least 15 questions of each weight.
  for (const int weight : {0, 1, 2}) {
    SCOPED_TRACE(weight);
    EXPECT_GE(std::count_if(list.begin(), list.end(), [&](const json& q) { return q["Weight"] == weight; }),
              15);
  }
}

TEST_F(ServerProcessTest, TheOperatorsCommandsWorkOnTheFileOfARunningServer) {
  ServerProcess process(ServeArguments());
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);

  // A question without answers is refused. The good list then becomes version 2, right after the
  // seed's 1, so the refused one has used up no number.
  std::ofstream(dir / "bad.json") << R"([{"TextQuestion":"Без ответов","Answer":[],"Weight":0}])";
  EXPECT_EQ(RunServerCommand(AdminArguments({"publish-questions", (dir / "bad.json").string()})).exitCode, 1);
  std::ofstream(dir / "good.json")
      << R"([{"TextQuestion":"Два плюс два?","Answer":["4","3","5"],"Weight":0}])";
  const RunResult published =
      RunServerCommand(AdminArguments({"publish-questions", (dir / "good.json").string()}));
  EXPECT_EQ(published.exitCode, 0);
  EXPECT_EQ(published.out, "published question list version 2\n");
  // The server looks at the file once a second.
  EXPECT_TRUE(Eventually(
      [&] { return HttpRequest(port, "GET", "/weatherforecast/versionofquestions").body == "2"; }));

  EXPECT_EQ(RunServerCommand(AdminArguments({"app-version", "5"})).exitCode, 0);
  EXPECT_TRUE(
      Eventually([&] { return HttpRequest(port, "GET", "/weatherforecast/versionofapp").body == "5"; }));
  EXPECT_EQ(RunServerCommand(AdminArguments({"rating", "close"})).exitCode, 0);
  EXPECT_EQ(RunServerCommand(AdminArguments({"tournament", "2099-01-01T00:00:00Z", "none"})).exitCode, 0);
  BlockingHubClient client(HubUrl(port));
  EXPECT_TRUE(
      Eventually([&] { return client.Invoke("GetChampionshipStatus", json::array())["result"] == true; }));
  // Asked once and without waiting: it relies on the server having picked up the close by the time
  // the championship status turned true.
  EXPECT_EQ(client.Invoke("GetAccess", json::array())["result"], false);

  const RunResult status = RunServerCommand(AdminArguments({"status"}));
  EXPECT_NE(status.out.find("tournament start: 2099-01-01T00:00:00Z"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("rating:           closed"), std::string::npos) << status.out;
  EXPECT_EQ(json::parse(RunServerCommand(AdminArguments({"claims"})).out), json::array());
  // The exit codes differ: 2 for a word the command does not know, 1 for a time that cannot be
  // read.
  EXPECT_EQ(RunServerCommand(AdminArguments({"rating", "maybe"})).exitCode, 2);
  EXPECT_EQ(RunServerCommand(AdminArguments({"tournament", "tomorrow", "none"})).exitCode, 1);
}

TEST_F(ServerProcessTest, TheEnvironmentOverridesTheSecrets) {
  const std::string otherKey = "fedcba9876543210fedcba9876543210";
  ServerProcess process(ServeArguments(),
                        {"ZUMI_PAYLOAD_KEY=" + otherKey, "ZUMI_ADMIN_TOKEN=from-the-environment"});
  const uint16_t port = process.WaitListening();
  ASSERT_NE(port, 0);
  BlockingHubClient client(HubUrl(port));
  client.Invoke("Registration", json::array({UserText("p")}));
  // The settings file still holds the test key, yet a check value made with it is refused. The
  // same score is accepted with the other key, so the key alone decides.
  EXPECT_TRUE(client.Invoke("SetScore", json::array({UserText("p", 5), CheckValue(5)})).contains("error"));
  EXPECT_FALSE(
      client.Invoke("SetScore", json::array({UserText("p", 5), CheckValue(5, otherKey)})).contains("error"));
  EXPECT_EQ(HttpRequest(port, "GET", "/admin/status", "", "Bearer from-the-environment").status, 200);
}

TEST_F(ServerProcessTest, BadStartsSayWhyAndExitWithAnError) {
  // In turn: an option without its value, an unknown option, and a port above 65535.
  EXPECT_EQ(RunServerCommand({"--listen"}).exitCode, 2);
  EXPECT_EQ(RunServerCommand({"--bogus"}).exitCode, 2);
  EXPECT_EQ(RunServerCommand({"--listen", "127.0.0.1:99999", "--settings", settingsFile.string()}).exitCode,
            2);
  WriteSettings({{"payloadKey", ""}});
  EXPECT_EQ(RunServerCommand(ServeArguments(), {"ZUMI_PAYLOAD_KEY="}).exitCode, 2);
  // An unknown name inside a section stops the start too. The file is rebuilt from the defaults,
  // so its payload key is valid again and "maxx" is the one thing wrong.
  WriteSettings({{"attempts", {{"maxx", 5}}}});
  EXPECT_EQ(RunServerCommand(ServeArguments()).exitCode, 2);
}

TEST_F(ServerProcessTest, APayloadKeyThatIsNot32LowercaseHexCharactersStopsTheStart) {
  // The wrong characters come in strings of the right length, so a check of the length alone would
  // let them pass. The last has 30 ASCII characters and one that takes two bytes in UTF-8, which
  // makes 32 bytes but 31 characters.
  const char* const keys[] = {
      "short",
      "0123456789abcdef0123456789abcde",    // 31
      "0123456789abcdef0123456789abcdef0",  // 33
      "0123456789ABCDEF0123456789abcdef",   // upper case
      "0123456789abcdef0123456789abcdeg",   // not hex
      "0123456789abcdef 123456789abcdef",
      "0123456789abcdef0123456789abcd\u00e9",  // 32 bytes, not 32 characters
  };
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    WriteSettings({{"payloadKey", key}});
    const auto log = dir / "stderr.txt";
    // Removed before each start, so that the message found below belongs to this key.
    std::filesystem::remove(log);
    SpawnOptions options;
    options.stderrFile = log.string();
    EXPECT_EQ(RunServerCommand(ServeArguments(), {}, options).exitCode, 2);
    const std::string said = ReadAll(log);
    EXPECT_NE(said.find("expected 32 lowercase hexadecimal characters"), std::string::npos) << said;
    // For the first key this means that the message may not contain the word "short" at all.
    EXPECT_EQ(said.find(key), std::string::npos) << "the key itself is not repeated";
  }
  // From the environment as well.
  EXPECT_EQ(RunServerCommand(ServeArguments(), {"ZUMI_PAYLOAD_KEY=0123"}).exitCode, 2);
}

}  // namespace
