/*
 * Checks the lines that ServerLog builds in its two formats, text and JSON, by comparing what Line
 * returns; nothing is read from a log. The time is passed in, which makes the text comparable as a
 * whole.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/ServerLog.h"

namespace {

using server::ServerLog;

// In milliseconds: 1,736,121,600 seconds are exactly 20,094 days after 1970 began, hence midnight.
constexpr int64_t kTime = 1'736'121'600'000;  // 2025-01-06T00:00:00Z

class ServerLogTest : public ::testing::Test {
 protected:
  // The format is shared by the whole process, so it is reset here even when a test fails halfway.
  ~ServerLogTest() override { ServerLog::SetFormat(ServerLog::Format::Text); }
};

TEST_F(ServerLogTest, PlainTextIsOneLineWithTheFieldsAfterTheMessage) {
  EXPECT_EQ(ServerLog::Line("info", "period\nended", {{"winner", "p1"}, {"score", "500"}}, kTime),
            "2025-01-06T00:00:00Z info period ended winner=p1 score=500");
  EXPECT_EQ(ServerLog::Line("error", "x", {}, kTime), "2025-01-06T00:00:00Z error x");
}

TEST_F(ServerLogTest, JsonIsOneObjectALineWithTimeLevelMessageAndFields) {
  ASSERT_TRUE(ServerLog::SetFormat("json"));
  const std::string line =
      ServerLog::Line("warning", "two\nlines \"quoted\"", {{"path", "/admin"}, {"bad", "\xff"}}, kTime);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const auto parsed = nlohmann::json::parse(line);
  EXPECT_EQ(parsed["time"], "2025-01-06T00:00:00Z");
  EXPECT_EQ(parsed["level"], "warning");
  EXPECT_EQ(parsed["message"], "two\nlines \"quoted\"");
  EXPECT_EQ(parsed["fields"]["path"], "/admin");
  EXPECT_EQ(parsed["fields"]["bad"], "\xEF\xBF\xBD");  // not UTF-8: replaced, the line still parses
  EXPECT_TRUE(nlohmann::json::parse(ServerLog::Line("info", "m", {}, kTime))["fields"].is_object());
  EXPECT_FALSE(ServerLog::SetFormat("xml"));
  EXPECT_TRUE(ServerLog::SetFormat("text"));
}

}  // namespace
