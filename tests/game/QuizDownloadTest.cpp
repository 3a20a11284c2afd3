// The download of the Russian questions: which replies lead to a fetch, what is
// stored, and that nothing is stored when either request fails.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "wire/PayloadCipher.h"
#include "quiz/Quiz.h"
#include "shared/BuildSettings.h"
#include "tests/support/FakeHttpClient.h"

namespace {

using quiz::Quiz;
using testsupport::FakeHttpClient;

// Plays the exchange between the Quiz component and its web service against a fake HTTP client,
// then looks at what reached the preferences. The component first asks for a version number, and
// only a number above the stored one leads to a request for the encrypted question list. List and
// version are stored together or not at all, so a failed or damaged download leaves the earlier
// state and can be tried again. SetUp supplies the service address and the key before CreateBank
// creates the component.
constexpr const char* kBase = "http://questions.test";
constexpr const char* kVersionUrl = "http://questions.test/weatherforecast/versionofquestions";
constexpr const char* kListUrl = "http://questions.test/weatherforecast";
constexpr const char* kKey = "00112233445566778899aabbccddeeff";

// Builds a list of one question with three answers and encrypts it with the key that SetUp puts in
// the build settings, so the bank can decrypt it.
std::string EncryptedList(const std::string& question) {
  const nlohmann::json list = nlohmann::json::array(
      {{{"TextQuestion", question}, {"Answer", {"да", "нет", "может быть"}}, {"Weight", 0}}});
  return wire::EncryptString(kKey, list.dump());
}

class QuizDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    engine::Log::Clear();
    shared::BuildSettings settings;
    settings.webBase = kBase;
    settings.payloadKey = kKey;
    shared::BuildSettings::Set(settings);
  }
  void TearDown() override {
    engine::Engine::Reset();
    shared::BuildSettings::Reset();
  }

  // Creates the bank (its creation starts the check) and lets the replies arrive.
  void CreateBank() {
    engine::GameObject& object = engine::GameObject::Create("Quiz");
    {
      // Holds back the component's awakening until the end of this block, so that WebService is
      // already set when the check starts.
      engine::AwakeBatch batch;
      object.AddComponent<Quiz>().WebService = &http;
    }
    // Leaves frames for two replies in turn: the version first, then the list that is asked for
    // because of it.
    for (int i = 0; i < 3; ++i) engine::Engine::Tick(1.0f / 60.0f);
  }

  FakeHttpClient http;
};

TEST(QuizParseVersion, ReadsDecimalIntegersWithSpaceAroundAndASign) {
  struct Case {
    const char* text;
    std::optional<int> version;
  };
  // The whole text must be one number: white space may surround it but not split it, and one sign
  // at most may stand directly before the digits. 2147483647 is the largest 32-bit int; one more
  // gives no value instead of wrapping round.
  const Case cases[] = {
      {"7", 7},
      {" 7\n", 7},
      {"\t12 ", 12},
      {"-3", -3},
      {"+4", 4},
      {"0", 0},
      {"2147483647", 2147483647},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"7.5", std::nullopt},
      {"7 8", std::nullopt},
      {"abc", std::nullopt},
      {"2147483648", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quiz::ParseVersion(c.text), c.version) << '"' << c.text << '"';
  }
}

// The decision of step 3, through the whole exchange with the web service.
TEST_F(QuizDownloadTest, DownloadsOnlyWhenTheServersVersionIsHigher) {
  struct Case {
    const char* name;
    // An absent version counts as 0, which is why a server version of 0 or -2 does not lead to a
    // download on a first launch.
    std::optional<int> stored;  // nothing stored when absent
    const char* reply;
    bool fetches;
  };
  const Case cases[] = {
      {"first launch, version 1", std::nullopt, "1", true},
      {"stored lower", 3, "4", true},
      {"equal", 4, "4", false},
      {"stored higher", 9, "4", false},
      {"server version 0, nothing stored", std::nullopt, "0", false},
      {"server version below 0", std::nullopt, "-2", false},
      {"space before, line break after", 6, " 7\n", true},
      {"not a number", std::nullopt, "seven", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case fresh preferences, so a version stored by one cannot decide the next. The
    // fake client belongs to the fixture and outlives this call, so its requests are cleared
    // separately.
    SetUp();
    http.ClearRequests();
    http.Respond(kVersionUrl, 200, c.reply);
    const std::string list = EncryptedList(c.name);
    http.Respond(kListUrl, 200, list);
    if (c.stored) engine::Prefs::SetInt("VersionOfQuestions", *c.stored);

    CreateBank();

    EXPECT_EQ(http.CountOf(kVersionUrl), 1u);
    EXPECT_EQ(http.CountOf(kListUrl), c.fetches ? 1u : 0u);
    if (c.fetches) {
      // The list is stored exactly as received, still encrypted.
      EXPECT_EQ(engine::Prefs::GetString("Questions"), list);
      // The parsed number is stored, not the reply's text: " 7\n" becomes 7.
      EXPECT_EQ(engine::Prefs::GetInt("VersionOfQuestions"), *Quiz::ParseVersion(c.reply));
    } else {
      EXPECT_FALSE(engine::Prefs::HasKey("Questions"));
      EXPECT_EQ(engine::Prefs::GetInt("VersionOfQuestions"), c.stored.value_or(0));
    }
  }
}

TEST_F(QuizDownloadTest, AStoredVersionWhoseListWasRemovedIsNotDownloadedAgain) {
  // Only the version is stored, without a list. Since 5 is not higher than 5, the missing list
  // alone does not cause a download.
  engine::Prefs::SetInt("VersionOfQuestions", 5);
  http.Respond(kVersionUrl, 200, "5");
  CreateBank();
  EXPECT_EQ(http.CountOf(kListUrl), 0u);
  EXPECT_EQ(engine::Prefs::GetString("Questions"), "");
}

TEST_F(QuizDownloadTest, AFailedRequestStoresNothing) {
  struct Case {
    const char* name;
    net::HttpResponse version;
    net::HttpResponse list;
    // Whether the version reply was good enough for the second request to be sent.
    bool listAsked;
  };
  // The failed version replies with status 500 and 404 still carry "3", which would count as
  // higher than nothing stored. The status alone must stop them.
  const Case cases[] = {
      {"version: no connection", testsupport::HttpNetworkError(), testsupport::HttpOk("x"), false},
      {"version: server error", testsupport::HttpOk("3", 500), testsupport::HttpOk("x"), false},
      {"version: not found", testsupport::HttpOk("3", 404), testsupport::HttpOk("x"), false},
      {"list: no connection", testsupport::HttpOk("3"), testsupport::HttpNetworkError("reset"), true},
      {"list: server error", testsupport::HttpOk("3"), testsupport::HttpOk("", 503), true},
      {"list: redirect", testsupport::HttpOk("3"), testsupport::HttpOk("moved", 302), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    http.ClearRequests();
    http.Set(kVersionUrl, c.version);
    http.Set(kListUrl, c.list);

    CreateBank();

    EXPECT_EQ(http.CountOf(kListUrl), c.listAsked ? 1u : 0u);
    EXPECT_FALSE(engine::Prefs::HasKey("Questions"));
    // The version must not be stored ahead of the list: with 3 already saved, the next launch
    // would see equal versions and never fetch the questions.
    EXPECT_FALSE(engine::Prefs::HasKey("VersionOfQuestions"));
  }
}

TEST_F(QuizDownloadTest, ADamagedDownloadKeepsTheGoodStoredCopy) {
  const std::string good = EncryptedList("сохранённый вопрос");
  engine::Prefs::SetString("Questions", good);
  // Version 2 is below the server's 3, so each case really downloads its damaged body.
  engine::Prefs::SetInt("VersionOfQuestions", 2);
  http.Respond(kVersionUrl, 200, "3");
  struct Case {
    const char* name;
    std::string body;
  };
  // Each body fails at a different stage: decoding, decrypting with the configured key, and
  // reading the decrypted JSON as a list of questions.
  const Case cases[] = {
      {"not Base64", "<html>maintenance</html>"},
      {"another key", wire::EncryptString("ffeeddccbbaa99887766554433221100", "[]")},
      {"decrypts but is no question list", wire::EncryptString(kKey, "{\"TextQuestion\": 1}")},
  };
  // SetUp is not repeated between the cases. The good copy and version 2 have to survive each one,
  // which also keeps the server's version higher for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.Respond(kListUrl, 200, c.body);
    CreateBank();
    EXPECT_EQ(engine::Prefs::GetString("Questions"), good);
    EXPECT_EQ(engine::Prefs::GetInt("VersionOfQuestions"), 2);  // so the next load tries again
    EXPECT_TRUE(engine::Log::Contains("the stored copy is kept"));
  }
}

TEST_F(QuizDownloadTest, TheStoredListIsReadByTheBankInRussian) {
  http.Respond(kVersionUrl, 200, "1");
  http.Respond(kListUrl, 200, EncryptedList("Скачанный вопрос"));
  CreateBank();
  // The language is set before ReadQuestions because the downloaded list is the Russian one.
  engine::Prefs::SetString("Language", "ru_RU");
  Quiz* bank = engine::GameObject::Find("Quiz")->GetComponent<Quiz>();
  bank->ReadQuestions();
  ASSERT_EQ(bank->questions.size(), 1u);
  EXPECT_EQ(bank->questions[0].TextQuestion, "Скачанный вопрос");
}

TEST_F(QuizDownloadTest, WithoutAWebServiceNothingIsAsked) {
  engine::GameObject& object = engine::GameObject::Create("Quiz");
  // WebService stays null here, so the tick must pass without a client to ask and without a
  // version being stored.
  object.AddComponent<Quiz>();
  engine::Engine::Tick(0.1f);
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_FALSE(engine::Prefs::HasKey("VersionOfQuestions"));
}

}  // namespace
