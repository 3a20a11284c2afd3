// The game as a player starts it: the zumi executable with its own rating server,
// headless and under Xvfb.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Prefs.h"
#include "engine/sdl/Picture.h"
#include "server/PlayerText.h"
#include "server/RatingServer.h"
#include "server/RatingService.h"
#include "server/Settings.h"
#include "tests/app/Process.h"
#include "tests/support/Skip.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::sdl::Picture;

// Settings that would point the game elsewhere are not the player's here.
const std::vector<std::string> kForeignSettings = {"ZUMI_HUB_URL", "ZUMI_WEB_BASE", "ZUMI_CONFIG",
                                                   "ZUMI_PAYLOAD_KEY"};

// Runs the real executable in a data directory of its own for each test. What the game leaves
// there, its preferences and its server's database, can be opened once Zumi has returned and
// before TearDown deletes it.
class ZumiAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run side by side apart. Anything left
    // under the same name is removed first, so the game starts as a new player.
    dataDir = fs::temp_directory_path() / ("zumi-app-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the test.
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
  }

  ProcessResult Zumi(std::vector<std::string> args, std::chrono::seconds deadline, bool underXvfb = false,
                     std::string interruptWhenPrinted = {}) {
    // Both inserts go to the front, so the later one ends up first: xvfb-run with its options,
    // then the executable, --data-dir and its path, then the test's own arguments.
    args.insert(args.begin(), {ZumiExecutable(), "--data-dir", dataDir.string()});
    if (underXvfb) {
      args.insert(args.begin(), {"xvfb-run", "-a", "-s", "-screen 0 720x1280x24"});
    }
    ProcessOptions options;
    options.deadline = deadline;
    options.dropEnvironment = kForeignSettings;
    options.extraEnvironment = {"SDL_AUDIODRIVER=dummy"};
    if (!underXvfb) {
      // Without DISPLAY a headless run cannot lean on the developer's screen. Under Xvfb it can
      // stay, since xvfb-run sets its own for the program it starts.
      options.dropEnvironment.push_back("DISPLAY");
    } else {
      // A sanitized build: the display's GL driver and D-Bus keep a few blocks to the
      // end, which are not the game's to free.
      options.dropEnvironment.push_back("ASAN_OPTIONS");
      options.extraEnvironment.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    options.interruptWhenPrinted = std::move(interruptWhenPrinted);
    return RunProcess(args, options);
  }

  // Returns the rest of each matching line in printed order: "score: 120" with the prefix "score:
  // " gives "120". Lines with the prefix further in are left out.
  static std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
  }

  // The game's own server, opened again on the data it left behind.
  std::unique_ptr<server::RatingServer> ReopenServer() const {
    server::Settings settings =
        server::LoadSettings(fs::path(ZUMI_ASSETS_DIR) / ".." / "config" / "zumi-server.json");
    // Port 0 lets the system choose a free port, so the reopened server cannot clash with one
    // already listening.
    settings.listenPort = 0;
    settings.databasePath = (dataDir / "zumi-server.db").string();
    auto reopened = std::make_unique<server::RatingServer>(settings);
    reopened->Start();
    return reopened;
  }

  std::string PlayersGuid() const {
    // Prefs is shared by the whole test process, so it is pointed at the player's file just for
    // this read and then put back to memory.
    engine::Prefs::OpenFile((dataDir / "prefs.sqlite").string());
    std::string guid = engine::Prefs::GetString("GUID");
    engine::Prefs::OpenInMemory();
    return guid;
  }

  fs::path dataDir;
};

TEST_F(ZumiAppTest, AutoplayPlaysTwoRunsAgainstItsOwnServer) {
  const ProcessResult run = Zumi({"--headless", "--autoplay", "2", "--seed", "3", "--speed", "40"}, 240s);
  // Stops here on a timeout, since the output of a run cut short would fail the checks below
  // without telling why.
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

  EXPECT_EQ(LinesStartingWith(run.out, "run ").size(), 2u) << run.out;
  EXPECT_GE(LinesStartingWith(run.out, "question: ").size(), 2u);
  EXPECT_GE(LinesStartingWith(run.out, "answer: ").size(), 2u);
  EXPECT_EQ(LinesStartingWith(run.out, "result: ").size(), 2u) << run.out;
  EXPECT_EQ(LinesStartingWith(run.out, "place: ").size(), 2u);
  const auto scores = LinesStartingWith(run.out, "score: ");
  // Must be exactly two, because `total` is compared further down with the sum the server has
  // stored.
  ASSERT_EQ(scores.size(), 2u) << run.out;
  int total = 0;
  for (const auto& score : scores) {
    EXPECT_GT(std::stoi(score), 0) << run.out;
    total += std::stoi(score);
  }
  // Five attempts less one for each run: 4 after the first and 3 after the second, the same 3 the
  // reopened server must report.
  EXPECT_EQ(LinesStartingWith(run.out, "attempts: "), (std::vector<std::string>{"4", "3"})) << run.out;
  EXPECT_NE(run.out.find("autoplay: 2 runs played"), std::string::npos);

  // The server kept what the runs spent and scored.
  const std::string guid = PlayersGuid();
  // A GUID in text form has 32 hex digits and 4 hyphens. An empty string would mean the game saved
  // no player, and the server queries below would have nobody to ask for.
  ASSERT_EQ(guid.size(), 36u);
  auto reopened = ReopenServer();
  server::PlayerText player;
  player.guid = guid;
  EXPECT_EQ(reopened->Rating().GetAttemps(player), 3) << "five for a new player, one spent by each run";
  EXPECT_EQ(reopened->Rating().GetScore(player), total) << "the accumulated score of both runs";
  EXPECT_EQ(reopened->Rating().RefusedScores().implausible, 0) << "real play never trips the score rule";
  reopened->Stop();
}

TEST_F(ZumiAppTest, UnderXvfbTheMenuAQuestionAndAResultAreCaptured) {
  ZUMI_SKIP_IF(testsupport::MissingProgram("xvfb-run"));
  // The name is a pattern: the moment goes in before the extension, so shot.png becomes
  // shot-menu.png, shot-question.png and shot-result.png.
  const fs::path prefix = dataDir / "shot.png";
  const ProcessResult run = Zumi({"--autoplay", "1", "--seed", "5", "--speed", "20", "--screenshot",
                                  prefix.string(), "--screenshot-at", "menu,question,result"},
                                 240s, true);
  ASSERT_FALSE(run.timedOut) << run.out << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  std::vector<Picture> shots;
  for (const char* moment : {"menu", "question", "result"}) {
    SCOPED_TRACE(moment);
    const fs::path file = dataDir / (std::string("shot-") + moment + ".png");
    ASSERT_TRUE(fs::exists(file)) << run.out;
    shots.push_back(Picture::LoadPng(file));
    // The picture has the game's own size, not the 720 by 1280 of the virtual screen.
    EXPECT_EQ(shots.back().width, 540);
    EXPECT_EQ(shots.back().height, 960);
    EXPECT_GE(shots.back().DistinctColors(), 12) << "not a blank screen";
  }
  // All three pairs are compared, so one screen saved under two names is caught whichever two they
  // are.
  EXPECT_GT(Picture::Difference(shots[0], shots[1]), 0.1) << "menu and question";
  EXPECT_GT(Picture::Difference(shots[1], shots[2]), 0.1) << "question and result";
  EXPECT_GT(Picture::Difference(shots[0], shots[2]), 0.1) << "menu and result";
}

TEST_F(ZumiAppTest, AHeadlessScreenshotAfterSomeFramesNeedsNoDisplay) {
  const fs::path file = dataDir / "frame.png";
  // Zumi takes DISPLAY out of the environment for this run, so the picture has to be drawn without
  // any window system.
  const ProcessResult run = Zumi({"--headless", "--frames", "90", "--screenshot", file.string()}, 120s);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const Picture picture = Picture::LoadPng(file);
  EXPECT_GE(picture.DistinctColors(), 8);
}

TEST_F(ZumiAppTest, CtrlCEndsTheGameCleanlyAndStopsItsServer) {
  // Interrupted in the middle of a run, with the connection up.
  const ProcessResult run =
      Zumi({"--headless", "--verbose", "--autoplay", "3", "--speed", "4"}, 120s, false, "question: ");
  ASSERT_FALSE(run.timedOut) << run.err;
  // A process killed by the interrupt would not end with 0, so this shows that the game handled
  // the signal and left by its normal way out.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::smatch port;
  // The port is not known beforehand, so it is taken from the address the server logs to stderr;
  // the group in brackets captures it.
  const std::regex listening("listens on http://127\\.0\\.0\\.1:(\\d+)");
  ASSERT_TRUE(std::regex_search(run.err, port, listening)) << run.err;
  // Nothing listens there any more.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(port[1].str())));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  // Connecting to a local port without a listener is refused and gives -1. A 0 would mean that the
  // server had outlived the game.
  EXPECT_NE(connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(probe);
}

TEST_F(ZumiAppTest, BadCommandLinesAreRefusedWithTheUsage) {
  // Each entry must be refused on its own: among them a count of zero, a word for a number, a
  // foreign URL scheme, an option without its value, an unknown option and a negative speed.
  const std::vector<std::vector<std::string>> bad = {
      {"--autoplay", "0"}, {"--autoplay", "two"}, {"--server", "ftp://x"}, {"--screenshot-at", "menu"},
      {"--frames"},        {"--bogus"},           {"--speed", "-1"},       {"--scene", "3"}};
  for (const auto& args : bad) {
    // The short deadline ends a run whose arguments were wrongly accepted, which would otherwise
    // go on as a normal game.
    const ProcessResult run = Zumi(args, 30s);
    // A code of 2 sets a refused command line apart from the 0 of a game that ended well.
    EXPECT_EQ(run.exitCode, 2) << args[0];
    EXPECT_NE(run.err.find("usage: zumi"), std::string::npos) << args[0];
  }
}

}  // namespace
}  // namespace apptest
