// The Russian question download on the real scene 0: a list that parses but
// holds nothing playable never replaces the good stored copy nor raises the
// stored version.

#include <gtest/gtest.h>

#include <string>

#include "engine/Prefs.h"
#include "wire/PayloadCipher.h"
#include "quiz/Quiz.h"
#include "shared/BuildSettings.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Prefs;
using testsupport::SceneFixture;

// Uses the current build's payload key, so the stored copy and the served body are in the form the
// game reads.
std::string Encrypted(const std::string& json) {
  return wire::EncryptString(shared::BuildSettings::Current().payloadKey, json);
}

const std::string kGoodList =
    R"([{"TextQuestion":"Столица России?","Answer":["Москва","Казань","Омск"],"Weight":0}])";

TEST(QuestionDownloadScenarioTest, AListWithNothingPlayableKeepsTheStoredCopyAndItsVersion) {
  struct Case {
    const char* what;
    std::string list;
    bool stored;
  };
  // The first three lists are valid JSON and differ in why nothing can be asked: no entries, a
  // weight of 5, other member names. The last case shows that a usable list does get stored, so
  // the others cannot pass merely because nothing is ever stored.
  const Case cases[] = {
      {"an empty list", "[]", false},
      {"weights outside 0 to 2", R"([{"TextQuestion":"Q?","Answer":["a","b","c"],"Weight":5}])", false},
      {"members under other names", R"([{"Question":"Q?","Answers":["a","b","c"],"Weight":0}])", false},
      {"a playable question", R"([{"TextQuestion":"Q?","Answer":["a","b","c"],"Weight":1}])", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture scene;
    Prefs::SetString("Language", "ru_RU");
    const std::string good = Encrypted(kGoodList);
    Prefs::SetString("Questions", good);
    Prefs::SetInt("VersionOfQuestions", 1);
    // Version 2 is offered against the stored 1, so the scene has a reason to fetch the list. The
    // request count below proves that it did; otherwise a kept copy could just mean that no
    // download took place.
    scene.http.Respond(scene.WebUrl("/weatherforecast/versionofquestions"), 200, "2");
    const std::string downloaded = Encrypted(c.list);
    scene.http.Respond(scene.WebUrl("/weatherforecast"), 200, downloaded);
    scene.Load();
    scene.RunFor(0.5f);

    ASSERT_EQ(scene.http.CountOf(scene.WebUrl("/weatherforecast")), 1u);
    EXPECT_EQ(Prefs::GetString("Questions"), c.stored ? downloaded : good);
    EXPECT_EQ(Prefs::GetInt("VersionOfQuestions"), c.stored ? 2 : 1);
    scene.quiz()->ReadQuestions();
    scene.quiz()->NextQuestion();
    EXPECT_FALSE(scene.quiz()->currentAnswer.empty());  // the bank has something to ask
  }
}

}  // namespace
