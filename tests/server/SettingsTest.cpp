/*
 * Checks how server settings are read from JSON text, the shipped file and the environment, and
 * how bad values are refused. Most tests apply a small JSON text to a fresh Settings and look at
 * the fields it should change. Durations are written in seconds and kept in milliseconds. The
 * helpers for thread counts, token secrets and UTC times are tried directly.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>

#include "ServerTestSupport.h"
#include "server/RatingServer.h"
#include "server/Settings.h"

namespace {

using server::ApplySettingsJson;
using server::Settings;
using server::SettingsError;

TEST(SettingsTest, TheShippedSettingsFileHoldsTheDocumentedDefaults) {
  const auto file = servertest::SourceDir() / "config" / "zumi-server.json";
  const Settings s = server::LoadSettings(file);
  // A default-built Settings is the reference, so a default changed in the code alone fails here
  // until the shipped file follows. The values compared with literals are pinned on their own.
  const Settings defaults;
  EXPECT_EQ(s.listenHost, "127.0.0.1");
  EXPECT_EQ(s.listenPort, 5000);
  EXPECT_EQ(s.payloadKey.size(), 32u);
  EXPECT_TRUE(s.adminToken.empty());
  // 21:00 UTC on 5 January is midnight of Monday 6 January at UTC+3.
  EXPECT_EQ(s.tournamentStartMs, server::ParseUtcTime("2025-01-05T21:00:00Z"));
  EXPECT_FALSE(s.tournamentEndMs.has_value());
  EXPECT_EQ(s.periodMs, defaults.periodMs);
  EXPECT_EQ(s.maxAttempts, defaults.maxAttempts);
  EXPECT_EQ(s.attemptRefillMs, defaults.attemptRefillMs);
  EXPECT_EQ(s.adAttemptsPerDay, defaults.adAttemptsPerDay);
  EXPECT_EQ(s.maxAdAttempts, defaults.maxAdAttempts);
  EXPECT_EQ(s.keepAliveMs, defaults.keepAliveMs);
  EXPECT_EQ(s.clientTimeoutMs, defaults.clientTimeoutMs);
  EXPECT_EQ(s.handshakeTimeoutMs, defaults.handshakeTimeoutMs);
  EXPECT_EQ(s.maxMessageBytes, defaults.maxMessageBytes);
  EXPECT_EQ(s.maxOutgoingBytes, defaults.maxOutgoingBytes);
  EXPECT_EQ(s.ioThreads, defaults.ioThreads);
  EXPECT_EQ(s.writeTimeoutMs, defaults.writeTimeoutMs);
  EXPECT_EQ(s.plausibilityEnabled, defaults.plausibilityEnabled);
  EXPECT_EQ(s.plausibilityMargin, defaults.plausibilityMargin);
  EXPECT_EQ(s.plausibilityTimeScale, defaults.plausibilityTimeScale);
  EXPECT_EQ(s.questionsPerRun, defaults.questionsPerRun);
  EXPECT_EQ(s.versionOfApp, 3);
  // The seed path is expected in the folder of the settings file, not in the working directory.
  EXPECT_EQ(s.questionsSeedPath, (file.parent_path() / "questions_ru.json").string());
}

TEST(SettingsTest, DurationsInSecondsMayBeShortForTests) {
  Settings s;
  // Fractions must survive the conversion to milliseconds: 0.5 seconds becomes 500 and 0.1 becomes
  // 100.
  ApplySettingsJson(s, R"({"tournament":{"periodSeconds":2},"attempts":{"refillSeconds":0.5},
                             "adAttempts":{"daySeconds":3},"hub":{"keepAliveSeconds":0.1}})",
                    {});
  EXPECT_EQ(s.periodMs, 2000);
  EXPECT_EQ(s.attemptRefillMs, 500);
  EXPECT_EQ(s.adDayMs, 3000);
  EXPECT_EQ(s.keepAliveMs, 100);
}

TEST(SettingsTest, TheConnectionTokenSecretComesFromTheFileOrTheEnvironment) {
  Settings s;
  EXPECT_EQ(s.tokenSecret, "");  // none: each node makes its own
  EXPECT_EQ(s.tokenLifetimeMs, 60000);
  ApplySettingsJson(s, R"({"hub":{"tokenSecret":"from-the-settings-file","tokenLifetimeSeconds":20}})", {});
  EXPECT_EQ(s.tokenSecret, "from-the-settings-file");
  EXPECT_EQ(s.tokenLifetimeMs, 20000);
  ::setenv("ZUMI_TOKEN_SECRET", "from-the-environment", 1);
  // The file's value is already in place here, so the result shows that the environment overrides
  // it. The variable belongs to the whole process and is removed straight after, or later tests
  // would see it.
  server::ApplyEnvironment(s);
  ::unsetenv("ZUMI_TOKEN_SECRET");
  EXPECT_EQ(s.tokenSecret, "from-the-environment");
  // An empty secret is allowed. Otherwise the two samples sit on either side of the limit: 16
  // characters pass, 15 do not.
  EXPECT_NO_THROW(server::CheckTokenSecret(""));
  EXPECT_NO_THROW(server::CheckTokenSecret("sixteen-chars-ok"));
  EXPECT_THROW(server::CheckTokenSecret("fifteen-chars-x"), SettingsError);
}

TEST(SettingsTest, MistakesNameTheSettingAtFault) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // The cases cover unknown keys, wrong types, values out of range, and pairs that contradict each
  // other, such as an end before its start. A root that is no object has no key to name, so
  // "(file)" stands in. 1e400 is too large for a double and counts as invalid JSON even under a
  // note's key.
  const Case cases[] = {
      {R"({"attempts":{"maxx":5}})", "attempts.maxx"},
      {R"({"tournament":{"periodSeconds":-1}})", "tournament.periodSeconds"},
      {R"({"tournament":{"start":"yesterday"}})", "tournament.start"},
      {R"({"tournament":{"start":"2025-01-02T00:00:00Z","end":"2025-01-01T00:00:00Z"}})", "tournament.end"},
      {R"({"listen":"127.0.0.1"})", "listen"},
      {R"({"attempts":{"max":2,"initial":3}})", "attempts.initial"},
      {R"({"payloadKey":5})", "payloadKey"},
      {R"([1,2])", "(file)"},
      {R"({"notes" "x"})", "not valid JSON"},
      {R"({"_note":1e400})", "not valid JSON"},
      {R"({"plausibility":{"margin":-0.1}})", "plausibility.margin"},
      {R"({"plausibility":{"timeScale":0}})", "plausibility.timeScale"},
      {R"({"plausibility":{"questionsPerRun":0}})", "plausibility.questionsPerRun"},
      {R"({"plausibility":{"enabled":1}})", "plausibility.enabled"},
      {R"({"plausibility":{"margins":1}})", "plausibility.margins"},
      {R"({"hub":{"maxOutgoingBytes":100}})", "hub.maxOutgoingBytes"},
      {R"({"hub":{"writeTimeoutSeconds":0}})", "hub.writeTimeoutSeconds"},
      {R"({"hub":{"ioThreads":-1}})", "hub.ioThreads"},
      {R"({"hub":{"ioThreads":65}})", "hub.ioThreads"},
      {R"({"hub":{"tokenSecret":7}})", "hub.tokenSecret"},
      {R"({"hub":{"tokenLifetimeSeconds":0}})", "hub.tokenLifetimeSeconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Fresh settings for each case keep values applied before an error from reaching the next one.
    Settings s;
    try {
      ApplySettingsJson(s, c.json, {});
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& e) {
      // Only SettingsError is caught, and its text must contain the expected name. An exception of
      // another type ends the test with the remaining cases untried.
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

// 0 threads: one per core the server may run on; a number: that many.
TEST(SettingsTest, IoThreadsScaleWithTheCoresUnlessGiven) {
  Settings s;
  ApplySettingsJson(s, R"({"hub":{"ioThreads":0}})", {});
  EXPECT_EQ(s.ioThreads, 0);
  cpu_set_t cores;
  ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
  // The affinity mask counts the cores this process may use, not those of the machine, and 64 is
  // the ceiling: 8 allowed cores give 8 threads, 128 give 64. The setting itself stays 0 until
  // IoThreadsFor turns it into a number.
  EXPECT_EQ(server::IoThreadsFor(0), std::min(CPU_COUNT(&cores), 64));
  EXPECT_EQ(server::IoThreadsFor(3), 3);
  EXPECT_EQ(server::IoThreadsFor(1), 1);
}

TEST(SettingsTest, TimesReadAndWriteInUtc) {
  EXPECT_EQ(server::ParseUtcTime("1970-01-01T00:00:00Z"), 0);
  // 03:00 at an offset of +03:00 is the same instant as midnight UTC.
  EXPECT_EQ(server::ParseUtcTime("2025-01-06T03:00:00+03:00"), server::ParseUtcTime("2025-01-06T00:00:00Z"));
  // A leap day's last second must come back unchanged from parsing and formatting.
  EXPECT_EQ(server::FormatUtcTime(server::ParseUtcTime("2024-02-29T23:59:59Z")), "2024-02-29T23:59:59Z");
  EXPECT_THROW(server::ParseUtcTime("2025-13-01T00:00:00Z"), SettingsError);
  // This text has a space in place of the T and no zone, so it is refused rather than taken as
  // UTC.
  EXPECT_THROW(server::ParseUtcTime("2025-01-01 00:00:00"), SettingsError);
}

}  // namespace
