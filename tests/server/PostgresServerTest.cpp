// The tests' own PostgreSQL server (tests/support/PostgresServer): made, used, restarted, removed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/PostgresServer.h"

namespace {

TEST(PostgresServerTest, StartsOnLoopbackKeepsDataOverARestartAndRemovesItsFolder) {
  ZUMI_SKIP_WITHOUT_POSTGRES();
  std::filesystem::path folder;
  {
    testsupport::PostgresServer pg;
    folder = pg.Folder();
    const std::string url = pg.CreateDatabase();
    EXPECT_EQ(
        url.rfind(
            "postgresql://zumi:" + pg.Password() + "@127.0.0.1:" + std::to_string(pg.Port()) + "/zumi_1", 0),
        0u)
        << url;
    pg.Sql("zumi_1", "CREATE TABLE t(v INTEGER); INSERT INTO t VALUES (41), (1)");
    EXPECT_EQ(pg.Sql("zumi_1", "SELECT sum(v) FROM t"), "42\n");

    pg.Stop(true);  // as after a crash
    EXPECT_FALSE(pg.Running());
    EXPECT_THROW(pg.Sql("zumi_1", "SELECT 1"), std::runtime_error);
    pg.Start();
    EXPECT_EQ(pg.Sql("zumi_1", "SELECT sum(v) FROM t"), "42\n");
    // An unknown database is an error, not an empty answer.
    EXPECT_THROW(pg.Sql("no_such_database", "SELECT 1"), std::runtime_error);
    EXPECT_TRUE(std::filesystem::exists(folder / "data"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

bool AProcessRunsWith(const std::string& argument) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string commandLine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : commandLine)
      if (c == '\0') c = ' ';
    if (commandLine.find(argument) != std::string::npos) return true;
  }
  return false;
}

// Run by the next test as a child process: holds a server until it is killed.
TEST(PostgresServerTest, DISABLED_HoldsAServerUntilKilled) {
  ZUMI_SKIP_WITHOUT_POSTGRES();
  testsupport::PostgresServer pg;
  std::cout << "folder " << pg.Folder().string() << std::endl;
  std::this_thread::sleep_for(std::chrono::minutes(2));
}

TEST(PostgresServerTest, ATestKilledMidwayLeavesNoServerAndNoFolderBehind) {
  ZUMI_SKIP_WITHOUT_POSTGRES();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command =
      "exec '" + self +
      "' --gtest_also_run_disabled_tests --gtest_filter=PostgresServerTest.DISABLED_HoldsAServerUntilKilled";
  FILE* child = ::popen(("echo pid $$; " + command).c_str(), "r");
  ASSERT_NE(child, nullptr);
  char line[4096];
  long pid = 0;
  std::string folder;
  while (folder.empty() && std::fgets(line, sizeof line, child)) {
    const std::string text = line;
    if (text.rfind("pid ", 0) == 0) pid = std::stol(text.substr(4));
    if (text.rfind("folder ", 0) == 0) folder = text.substr(7, text.size() - 8);
  }
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(std::filesystem::exists(folder / std::filesystem::path("data") / "postmaster.pid"));
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  ::pclose(child);
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    gone = !std::filesystem::exists(folder);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(gone) << folder;
  // and its server stopped first: no process runs on that folder.
  EXPECT_FALSE(AProcessRunsWith(folder + "/data"));
}

}  // namespace
