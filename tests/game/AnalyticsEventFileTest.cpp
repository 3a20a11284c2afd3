/*
 * Sends analytics events into a real file in a temporary folder and parses the result line by
 * line. Append only queues an event; Drain or the destructor gets it written, so a test does one
 * of the two before it reads the file. The last test goes through the shared sinks instead of
 * calling the file directly. Sinks and log are shared by the whole process and are therefore
 * cleared around the tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/EventFile.h"
#include "analytics/MobileAnalytics.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using analytics::EventFile;
using analytics::Service;

class EventFileTest : public ::testing::Test {
 protected:
  // Process id and test name together give each test its own folder, even when several test
  // processes run at once. The folder is removed but not created here, so a test that needs it
  // beforehand has to make it.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zumi-events-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    engine::Log::Clear();
  }
  // An installed file stays registered with the sinks, so they are cleared before the folder is
  // deleted.
  void TearDown() override {
    analytics::AnalyticsSinks::Clear();
    fs::remove_all(dir);
  }

  // Each line must be a complete JSON value, because parse throws on anything else. A missing file
  // gives an empty list.
  static std::vector<nlohmann::json> ReadLines(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  fs::path dir;
};

TEST_F(EventFileTest, EachEventIsOneJsonLineWithTimeServiceNameAndParameters) {
  const fs::path path = dir / "sub" / "events.jsonl";  // the folder is made on first write
  {
    // The inner scope closes the file object before the lines are read.
    EventFile file(path);
    file.Append(Service::Mobile, "Info", {});
    file.Append(Service::Social, "Вход в игру", {{"Пусто", "Пусто 2"}});
    file.Drain();
  }
  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["service"], "mobile");
  EXPECT_EQ(lines[0]["name"], "Info");
  EXPECT_TRUE(lines[0]["params"].is_object() && lines[0]["params"].empty());
  EXPECT_EQ(lines[1]["service"], "social");
  EXPECT_EQ(lines[1]["name"], "Вход в игру");
  EXPECT_EQ(lines[1]["params"]["Пусто"], "Пусто 2");
  // Demands exactly three digits of fractional seconds and a closing Z for UTC.
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), iso)) << line;
}

TEST_F(EventFileTest, AppendsToWhatIsAlreadyThereAndWritesTheRestOnDestruction) {
  const fs::path path = dir / "events.jsonl";
  fs::create_directories(dir);
  std::ofstream(path) << R"({"name":"earlier"})" << '\n';
  {
    EventFile file(path);
    for (int i = 0; i < 100; ++i) file.Append(Service::Mobile, "E" + std::to_string(i), {});
  }  // no Drain: the destructor writes what is queued
  const auto lines = ReadLines(path);
  // One earlier line plus 100 new ones. Event i therefore sits at index i + 1, which also checks
  // that the order of the calls is kept.
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0]["name"], "earlier");
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(lines[static_cast<std::size_t>(i) + 1]["name"], "E" + std::to_string(i));
}

// Two separate writes fail here, and the count below allows one warning for both, so the warning
// is not repeated per write.
TEST_F(EventFileTest, AnUnwritableFileWarnsOnceAndNeverThrows) {
  fs::create_directories(dir);
  const fs::path path = dir;  // a folder cannot be opened as the file
  EventFile file(path);
  EXPECT_NO_THROW({
    file.Append(Service::Mobile, "A", {});
    file.Drain();
    file.Append(Service::Mobile, "B", {});
    file.Drain();
  });
  const auto lines = engine::Log::Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find("cannot write the events file") != std::string::npos;
                          }),
            1);
}

TEST_F(EventFileTest, InstalledFileReceivesBothServicesThroughTheSharedClients) {
  const fs::path path = dir / "events.jsonl";
  auto file = analytics::InstallEventFile(path);
  analytics::ReportAndSend("ZumiRating");
  analytics::AnalyticsSinks::LogEvent(Service::Social, "Watched the full ad");
  // Needed before reading, since the events may still be queued.
  file->Drain();
  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["service"], "mobile");
  EXPECT_EQ(lines[0]["name"], "ZumiRating");
  EXPECT_EQ(lines[1]["service"], "social");
  EXPECT_EQ(lines[1]["name"], "Watched the full ad");
}

}  // namespace
