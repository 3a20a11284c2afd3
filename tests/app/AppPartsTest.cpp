// The app's small parts: the command line, where the rating server is, and web
// addresses handed to the desktop without a shell.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Options.h"
#include "app/RatingServerChoice.h"
#include "app/UrlOpener.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(AppOptions, TheCommandLineIsRead) {
  const app::Options o = app::Options::Parse(
      {"--server", "http://10.0.0.5:5000", "--data-dir", "/tmp/p2", "--headless", "--autoplay", "3", "--seed",
       "42", "--screenshot", "s.png", "--screenshot-at", "menu,result", "--frames", "120", "--speed", "2.5"});
  EXPECT_EQ(o.server, "http://10.0.0.5:5000");
  EXPECT_EQ(o.dataDir, fs::path("/tmp/p2"));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.autoplay, 3);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.screenshot, fs::path("s.png"));
  // The comma-separated list is split into separate moments, in the order given.
  EXPECT_EQ(o.screenshotAt, (std::vector<std::string>{"menu", "result"}));
  EXPECT_EQ(o.frames, 120);
  EXPECT_DOUBLE_EQ(*o.speed, 2.5);
}

TEST(AppOptions, NothingGivenMeansAWindowAndTheUsersDataFolder) {
  const app::Options o = app::Options::Parse({});
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.autoplay, 0);
  EXPECT_TRUE(o.server.empty());
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  // With this variable set the data folder is its zumi subfolder. It is unset again so that later
  // tests in the process do not see it.
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(app::DefaultDataDir(), fs::path("/tmp/xdg-test/zumi"));
  unsetenv("XDG_DATA_HOME");
}

TEST(AppOptions, BadCommandLinesSayWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    // A fragment the error text must contain, so the rest of the message can be reworded freely.
    const char* says;
  } cases[] = {
      {{"--autoplay", "-1"}, "at least 1"},
      {{"--seed", "x"}, "number"},
      {{"--server", "localhost:5000"}, "http://HOST:PORT"},
      {{"--screenshot-at", "menu"}, "needs --screenshot"},
      {{"--screenshot", "a.png", "--screenshot-at", "menu"}, "during --autoplay"},
      {{"--screenshot", "a.png", "--screenshot-at", "lobby", "--autoplay", "1"}, "lobby"},
      {{"--size", "10x10"}, "out of range"},
      {{"--autoplay", "1", "--scene", "1"}, "scene 0"},
      {{"--data-dir"}, "needs a value"},
  };
  for (const auto& c : cases) {
    // Parse has to leave by UsageError. A normal return reaches ADD_FAILURE, and an exception of
    // another type is not caught here and fails the test as well.
    try {
      app::Options::Parse(c.args);
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const app::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Whether the address comes bare, with a trailing slash or with the hub's path, the same pair
// results: the base without a slash and the base plus /hello.
TEST(RatingServerChoice, AnAddressNamesTheWebServiceAndItsHub) {
  const struct {
    const char* given;
    const char* web;
    const char* hub;
  } cases[] = {{"http://127.0.0.1:5000", "http://127.0.0.1:5000", "http://127.0.0.1:5000/hello"},
               {"http://127.0.0.1:5000/", "http://127.0.0.1:5000", "http://127.0.0.1:5000/hello"},
               {"https://zumi.example/hello", "https://zumi.example", "https://zumi.example/hello"},
               {"https://zumi.example/hello/", "https://zumi.example", "https://zumi.example/hello"}};
  for (const auto& c : cases) {
    // Fresh for each row, so an address left by the row before cannot make this one pass.
    shared::BuildSettings settings;
    app::PointAt(settings, c.given);
    EXPECT_EQ(settings.webBase, c.web);
    EXPECT_EQ(settings.hubUrl, c.hub);
  }
}

TEST(RatingServerChoice, OnlyAnAddressThePlayerGaveCountsAsConfigured) {
  // Variables inherited from the developer's shell would count as configured and break the first
  // check.
  for (const char* name : {"ZUMI_HUB_URL", "ZUMI_WEB_BASE", "ZUMI_CONFIG"}) unsetenv(name);
  EXPECT_FALSE(app::ServerConfigured(""))
      << "the shipped settings' loopback address is a developer's default";
  EXPECT_TRUE(app::ServerConfigured("http://10.1.1.1:5000"));
  setenv("ZUMI_HUB_URL", "http://10.1.1.1:5000/hello", 1);
  EXPECT_TRUE(app::ServerConfigured(""));
  unsetenv("ZUMI_HUB_URL");
}

class UrlOpenerTest : public ::testing::Test {
 protected:
  // A stand-in xdg-open first on PATH that writes down how it was called.
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    folder = fs::temp_directory_path() / ("zumi-xdg-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream script(folder / "xdg-open");
    // The script writes its argument count and first argument on separate lines, so an address
    // split at a space would show a count above 1.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << (folder / "called").string() << "'\n";
    script.close();
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    oldPath = std::getenv("PATH");
    // The old PATH stays behind the new folder: xdg-open is found here first, other programs where
    // they were.
    setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(folder);
  }
  // Waits up to 200 x 10 ms, about 2 s, for the script to leave its file, as it runs in another
  // process. If none appears the result is empty and the caller's comparison fails.
  std::string Called() {
    for (int i = 0; i < 200 && !fs::exists(folder / "called"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The shell creates the file before printf fills it, so its existence alone does not mean the
    // text is there yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(folder / "called");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path folder;
  std::string oldPath;
};

TEST_F(UrlOpenerTest, TheAddressIsOneArgumentAndNoShellSeesIt) {
  // The space, &, $(...), ; and quotes would each mean something to a shell; here they must arrive
  // unchanged.
  const std::string url = "https://zumi.example/a b?x=1&y=$(touch pwned);'\"";
  ASSERT_TRUE(app::OpenInBrowser(url));
  EXPECT_EQ(Called(), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(folder / "pwned"));
}

// Refused are other schemes, a word that looks like an option, a web address with a line break in
// it and an empty string.
TEST_F(UrlOpenerTest, OnlyWebAddressesAreOpened) {
  for (const char* bad :
       {"file:///etc/passwd", "javascript:alert(1)", "-h", "https://x.example/\nnext", ""}) {
    EXPECT_FALSE(app::OpenInBrowser(bad)) << bad;
  }
  // Gives a wrongly started script time to write its file; checking at once could miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(folder / "called"));
  // The scheme is matched without regard to case.
  EXPECT_TRUE(app::IsWebAddress("HTTPS://Zumi.Example/Privacy"));
}

}  // namespace
}  // namespace apptest
