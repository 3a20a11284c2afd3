/*
 * Checks how build settings are parsed, overridden by environment variables, cached and replaced,
 * and how the shared statistics return to their launch values. Settings text goes through FromJson
 * or FromFile into a plain object, and ApplyEnvironment then changes that object in place.
 * Current, Set and Reset work on one process-wide copy, so the test that uses them resets it
 * before and after. Environment variables are process-wide too: tests that depend on them clear
 * them first and set values in narrow scopes that undo themselves.
 */
#include "shared/BuildSettings.h"
#include "shared/Statistic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

namespace {

using shared::BuildSettings;
using shared::BuildSettingsError;

// Sets (or clears) an environment variable for one test and puts it back afterwards.
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // not survive a change to the environment. The name is kept as a bare pointer, so it must
  // outlive this object; string literals do. An empty string sets the variable to empty, while
  // nullopt removes it.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // An empty old_ means the variable did not exist before, so it is removed again instead of being
  // left behind as an empty string.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the same variable a second time, possibly over a value set in between.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Clears the eight variables for as long as it lives. Declare it before any other ScopedEnv in a
// test: locals are destroyed in reverse order, so the inner overrides are undone first and the
// caller's environment comes back last.
struct CleanEnvironment {
  ScopedEnv config{"ZUMI_CONFIG", std::nullopt};
  ScopedEnv base{"ZUMI_WEB_BASE", std::nullopt};
  ScopedEnv hub{"ZUMI_HUB_URL", std::nullopt};
  ScopedEnv key{"ZUMI_PAYLOAD_KEY", std::nullopt};
  ScopedEnv store{"ZUMI_STORE_PAGE", std::nullopt};
  ScopedEnv policy{"ZUMI_PRIVACY_PAGE", std::nullopt};
  ScopedEnv keys{"ZUMI_DEVELOPER_KEYS", std::nullopt};
  ScopedEnv timeout{"ZUMI_CALL_TIMEOUT", std::nullopt};
};

// The base ends in a slash, there is no hub address, and one key is unknown. Each of these is
// deliberate input for the checks below.
constexpr std::string_view kSettings = R"({
  "webBase": "http://10.0.0.5:8080/",
  "payloadKey": "00112233445566778899aabbccddeeff",
  "storePage": "https://store.example/zumi",
  "privacyPolicyPage": "https://zumi.example/policy",
  "links": {"VK": {"Anna": "https://vk.example/anna"}, "MB": {"Maker": "https://maker.example"}},
  "somethingElse": 42
})";

TEST(BuildSettings, ReadsTheSettingsText) {
  const BuildSettings settings = BuildSettings::FromJson(kSettings);
  EXPECT_EQ(settings.webBase, "http://10.0.0.5:8080");
  // With no hub address in the text, it is built from the base without its trailing slash, plus
  // "/hello".
  EXPECT_EQ(settings.hubUrl, "http://10.0.0.5:8080/hello");
  EXPECT_EQ(settings.payloadKey, "00112233445566778899aabbccddeeff");
  EXPECT_EQ(settings.storePage, "https://store.example/zumi");
  EXPECT_EQ(settings.privacyPolicyPage, "https://zumi.example/policy");
  EXPECT_EQ(settings.vkPages.at("Anna"), "https://vk.example/anna");
  EXPECT_EQ(settings.organisationPages.at("Maker"), "https://maker.example");
  // Link groups absent from the text give empty maps, not an error.
  EXPECT_TRUE(settings.telegramPages.empty());
  EXPECT_TRUE(settings.instagramPages.empty());
  // Unset: a player's build, calls limited to the default.
  EXPECT_FALSE(settings.developerKeys);
  EXPECT_DOUBLE_EQ(settings.callTimeoutSeconds, BuildSettings::kDefaultCallTimeoutSeconds);

  const BuildSettings developer =
      BuildSettings::FromJson(R"({"developerKeys": true, "callTimeoutSeconds": 2.5})");
  EXPECT_TRUE(developer.developerKeys);
  EXPECT_DOUBLE_EQ(developer.callTimeoutSeconds, 2.5);
}

TEST(BuildSettings, RejectsBrokenSettings) {
  // Covers text that is not JSON, a root that is not an object, wrong value types at each depth, a
  // number beyond the range of a double, and timeouts that are zero, negative or quoted.
  for (std::string_view text :
       {"", "{", "[]", R"({"payloadKey": 5})", R"({"links": []})", R"({"links": {"VK": {"Anna": 1}}})",
        R"({"extra": -1e400})", R"({"developerKeys": 1})", R"({"callTimeoutSeconds": 0})",
        R"({"callTimeoutSeconds": "10"})", R"({"callTimeoutSeconds": -3})"}) {
    EXPECT_THROW(BuildSettings::FromJson(text), BuildSettingsError) << text;
  }
  EXPECT_THROW(BuildSettings::FromFile("/nonexistent/zumi.json"), BuildSettingsError);
}

TEST(BuildSettings, TheEnvironmentOverridesTheFile) {
  CleanEnvironment clean;
  BuildSettings settings = BuildSettings::FromJson(kSettings);
  {
    // These overrides end with the block, yet the checks after it still see their values, since
    // ApplyEnvironment has already copied them into settings.
    ScopedEnv base("ZUMI_WEB_BASE", "http://127.0.0.1:9001");
    ScopedEnv key("ZUMI_PAYLOAD_KEY", "ffeeddccbbaa99887766554433221100");
    ScopedEnv store("ZUMI_STORE_PAGE", "");  // empty: ignored
    settings.ApplyEnvironment();
  }
  EXPECT_EQ(settings.webBase, "http://127.0.0.1:9001");
  EXPECT_EQ(settings.hubUrl, "http://127.0.0.1:9001/hello");  // followed the base
  EXPECT_EQ(settings.payloadKey, "ffeeddccbbaa99887766554433221100");
  EXPECT_EQ(settings.storePage, "https://store.example/zumi");

  ScopedEnv hub("ZUMI_HUB_URL", "ws://hub.example/hello");
  settings.ApplyEnvironment();
  EXPECT_EQ(settings.hubUrl, "ws://hub.example/hello");

  {
    ScopedEnv keys("ZUMI_DEVELOPER_KEYS", "1");
    ScopedEnv timeout("ZUMI_CALL_TIMEOUT", "4");
    settings.ApplyEnvironment();
  }
  EXPECT_TRUE(settings.developerKeys);
  EXPECT_DOUBLE_EQ(settings.callTimeoutSeconds, 4.0);
  // Text that is not a number leaves the field alone, so the 4.0 from the previous call stays
  // instead of falling back to the default.
  ScopedEnv badTimeout("ZUMI_CALL_TIMEOUT", "soon");
  settings.ApplyEnvironment();
  EXPECT_DOUBLE_EQ(settings.callTimeoutSeconds, 4.0);
}

TEST(BuildSettings, TheShippedDefaultsCarryADevelopmentKey) {
  CleanEnvironment clean;
  const BuildSettings settings = BuildSettings::FromFile(BuildSettings::DefaultFile());
  EXPECT_TRUE(std::regex_match(settings.payloadKey, std::regex("[0-9a-f]{32}")));
  EXPECT_FALSE(settings.webBase.empty());
  // Six is the length of "/hello". A shorter address would wrap the unsigned start position and
  // make substr throw, which fails the test as well.
  EXPECT_EQ(settings.hubUrl.substr(settings.hubUrl.size() - 6), "/hello");
  EXPECT_FALSE(settings.storePage.empty());
  EXPECT_FALSE(settings.privacyPolicyPage.empty());
  EXPECT_FALSE(settings.vkPages.empty());
}

TEST(BuildSettings, CurrentLoadsOnceAndCanBeReplaced) {
  CleanEnvironment clean;
  BuildSettings::Reset();
  EXPECT_EQ(BuildSettings::Current().payloadKey,
            BuildSettings::FromFile(BuildSettings::DefaultFile()).payloadKey);
  BuildSettings custom;
  custom.payloadKey = "0123456789abcdef";
  BuildSettings::Set(custom);
  EXPECT_EQ(BuildSettings::Current().payloadKey, "0123456789abcdef");
  {
    ScopedEnv config("ZUMI_CONFIG", "/nonexistent/zumi.json");
    ScopedEnv key("ZUMI_PAYLOAD_KEY", "from-the-environment-only");
    // The reset has to happen inside the block: Current keeps what it loaded, so the next load
    // must run while both variables are set. A settings file that cannot be read does not make
    // Current throw, and the environment still applies.
    BuildSettings::Reset();
    EXPECT_EQ(BuildSettings::Current().payloadKey, "from-the-environment-only");
  }
  // Drops the copy loaded from the temporary variables, so that later tests do not inherit it.
  BuildSettings::Reset();
}

TEST(Statistic, ResetRestoresTheLaunchValues) {
  // Every field is first moved off its launch value; otherwise a Reset that did nothing could
  // still pass.
  shared::Statistic::Speed = 9.0f;
  shared::Statistic::isGameStart = true;
  shared::Statistic::InRestartPanel = true;
  shared::Statistic::RandomNumbersOn = true;
  shared::Statistic::Russian = false;
  shared::Statistic::Reset();
  EXPECT_EQ(shared::Statistic::Speed, 3.0f);
  EXPECT_FALSE(shared::Statistic::isGameStart);
  EXPECT_FALSE(shared::Statistic::InRestartPanel);
  EXPECT_FALSE(shared::Statistic::RandomNumbersOn);
  EXPECT_TRUE(shared::Statistic::Russian);
}

}  // namespace
