/*
 * Checks the question bank: how it groups and shuffles questions by weight, where it reads them
 * from, how it steps through them and what it reports on the way. Small helpers write questions as
 * JSON and pass them through the real parser, or store them as a resource file or an encrypted
 * preference for ReadQuestions to pick up. Engine, log, preferences, resources, random generator,
 * build settings and analytics sinks are process-wide, so SetUp puts them into a known state
 * before it creates the bank. The last three tests use no bank object: two feed literal JSON to
 * the parser, and one loads the built-in set itself.
 */
#include "quiz/Quiz.h"

#include "analytics/AnalyticsRecorder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "wire/PayloadCipher.h"
#include "shared/BuildSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

namespace {

using analytics::AnalyticsRecorder;
using analytics::AnalyticsSinks;
using analytics::Service;
using quiz::QuestionModel;
using quiz::Quiz;

// SetUp puts this key into the build settings and StoreRussian encrypts with it by default, so the
// two must agree for a stored set to be readable. The fallback test also searches the log for it.
constexpr std::string_view kTestKey = "00112233445566778899aabbccddeeff";

// The right answer goes first and is derived from the text: {"a", 0} gives the answers "a right",
// "wrong 1" and "wrong 2" with weight 0.
std::string QuestionsJson(const std::vector<std::pair<std::string, int>>& items) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [text, weight] : items) {
    // nlohmann turns a braced list made only of pairs that start with a string into an object. The
    // three answers are plain strings, so they become an array.
    list.push_back(
        {{"TextQuestion", text}, {"Answer", {text + " right", "wrong 1", "wrong 2"}}, {"Weight", weight}});
  }
  return list.dump();
}

std::vector<QuestionModel> Questions(const std::vector<std::pair<std::string, int>>& items) {
  return Quiz::ParseQuestions(QuestionsJson(items));
}

std::vector<std::string> Texts(const std::vector<QuestionModel>& list) {
  std::vector<std::string> texts;
  for (const QuestionModel& q : list) texts.push_back(q.TextQuestion);
  return texts;
}

std::vector<int> Weights(const std::vector<QuestionModel>& list) {
  std::vector<int> weights;
  for (const QuestionModel& q : list) weights.push_back(q.Weight);
  return weights;
}

class QuizTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Log::Clear();
    engine::Prefs::OpenInMemory();
    engine::Resources::Reset();
    // A fixed seed makes the shuffles come out the same from run to run.
    engine::Random::Seed(20240601);
    shared::BuildSettings settings;
    settings.payloadKey = std::string(kTestKey);
    shared::BuildSettings::Set(settings);
    // Clearing first leaves just this test's two recorders as sinks, so the exact event lists
    // compared below hold nothing from elsewhere.
    AnalyticsSinks::Clear();
    AnalyticsSinks::Add(Service::Mobile, mobile);
    AnalyticsSinks::Add(Service::Social, social);
    bank = &engine::GameObject::Create("Quiz").AddComponent<Quiz>();
    bank->QuestionChanged += [this] { ++changes; };
  }

  void TearDown() override {
    engine::Engine::Reset();
    AnalyticsSinks::Clear();
    shared::BuildSettings::Reset();
    engine::Resources::Reset();
    // The path stays empty unless the test called UseEnglishResource, and then there is nothing to
    // delete.
    if (!resourceRoot.empty()) std::filesystem::remove_all(resourceRoot);
  }

  // Serves the given text as the built-in English set.
  void UseEnglishResource(const std::string& text) {
    // Process id and test name keep test processes that run side by side out of each other's
    // folder.
    resourceRoot = std::filesystem::temp_directory_path() /
                   ("zumi-quiz-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(resourceRoot / "Questions");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // root is switched to it.
    std::ofstream(resourceRoot / "Questions" / "Questions_v2 ENG.json", std::ios::binary) << text;
    engine::Resources::SetRoot(resourceRoot.string());
  }

  // Passing another key stores a set that the bank cannot decrypt with the key from the build
  // settings.
  void StoreRussian(const std::string& json, std::string_view key = kTestKey) {
    engine::Prefs::SetString("Questions", wire::EncryptString(key, json));
  }

  std::shared_ptr<AnalyticsRecorder> mobile = std::make_shared<AnalyticsRecorder>();
  std::shared_ptr<AnalyticsRecorder> social = std::make_shared<AnalyticsRecorder>();
  Quiz* bank = nullptr;
  int changes = 0;
  std::filesystem::path resourceRoot;
};

TEST_F(QuizTest, OrdersEasyThenAverageThenHardAndDropsOtherWeights) {
  // Five questions go in and four come out, because weight 7 belongs to none of the three groups.
  bank->OrderByWeight(Questions({{"h", 2}, {"e1", 0}, {"a", 1}, {"e2", 0}, {"never", 7}}));
  EXPECT_EQ(Weights(bank->questions), (std::vector<int>{0, 0, 1, 2}));
  const auto texts = Texts(bank->questions);
  // The order of e1 and e2 depends on the shuffle, so the first two are compared as a set.
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.begin() + 2), (std::set<std::string>{"e1", "e2"}));
  EXPECT_EQ(texts[2], "a");
  EXPECT_EQ(texts[3], "h");
  EXPECT_EQ(Texts(bank->hardQuestions), (std::vector<std::string>{"h"}));
  EXPECT_EQ(bank->simpleQuestions.size(), 2u);
  EXPECT_EQ(bank->averageQuestions.size(), 1u);
}

TEST_F(QuizTest, EachGroupIsShuffledWithTheSharedGenerator) {
  std::vector<std::pair<std::string, int>> items;
  // i % 3 gives four questions for each of the weights 0, 1 and 2.
  for (int i = 0; i < 12; ++i) items.push_back({"q" + std::to_string(i), i % 3});
  const auto list = Questions(items);

  std::set<std::vector<std::string>> orders;
  for (std::uint32_t seed : {1u, 2u, 3u, 1u}) {
    engine::Random::Seed(seed);
    bank->OrderByWeight(list);
    orders.insert(Texts(bank->questions));
    // The same bank is ordered four times and still holds twelve questions, so each call has to
    // replace the groups, not add to them.
    EXPECT_EQ(Weights(bank->questions), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
  }
  EXPECT_EQ(orders.size(), 3u);  // seed 1 twice gives the same order
}

TEST_F(QuizTest, ReadsTheBuiltInSetUnlessTheLanguageIsExactlyRussian) {
  UseEnglishResource(QuestionsJson({{"english", 0}}));
  StoreRussian(QuestionsJson({{"русский", 0}}));
  // Each of these is a near miss or a different setting: empty, another language, lower case, a
  // trailing blank. The stored Russian set is readable throughout, so only the language string
  // decides.
  for (const char* language : {"", "en_EN", "ru_ru", "ru_RU "}) {
    engine::Prefs::SetString("Language", language);
    bank->ReadQuestions();
    EXPECT_EQ(Texts(bank->questions), (std::vector<std::string>{"english"})) << language;
  }
  engine::Prefs::SetString("Language", "ru_RU");
  bank->ReadQuestions();
  EXPECT_EQ(Texts(bank->questions), (std::vector<std::string>{"русский"}));
}

TEST_F(QuizTest, AnUnreadableRussianSetFallsBackToEnglishAndIsLogged) {
  UseEnglishResource(QuestionsJson({{"english", 1}}));
  engine::Prefs::SetString("Language", "ru_RU");
  // Each entry breaks a different stage of reading: no stored value, invalid base64, a set
  // encrypted with another key, JSON cut short, and valid JSON that is not a list.
  const std::function<void()> damages[] = {
      [] { engine::Prefs::DeleteKey("Questions"); },
      [] { engine::Prefs::SetString("Questions", "not*base64"); },
      [this] {
        StoreRussian(QuestionsJson({{"x", 0}}), "ffeeddccbbaa99887766554433221100");
      },
      [this] { StoreRussian("[{\"TextQuestion\": "); },
      [this] { StoreRussian("{\"TextQuestion\": \"not a list\"}"); },
  };
  for (const auto& damage : damages) {
    // Emptying the list makes sure the English question seen below was loaded in this round and is
    // not left from the round before.
    bank->questions.clear();
    engine::Log::Clear();
    damage();
    bank->ReadQuestions();
    EXPECT_EQ(Texts(bank->questions), (std::vector<std::string>{"english"}));
    EXPECT_TRUE(engine::Log::Contains("playing the English set"));
    EXPECT_FALSE(engine::Log::Contains(kTestKey));
  }
}

TEST_F(QuizTest, ReadingKeepsPositionAndCoefficient) {
  UseEnglishResource(QuestionsJson({{"a", 0}, {"b", 0}, {"c", 1}}));
  bank->ReadQuestions();
  bank->NextQuestion();
  bank->NextQuestion();
  bank->ReadQuestions();
  // Two steps lead from -1 to position 1 and lower the coefficient from 5.0 to 4.8; the second
  // read must change neither.
  EXPECT_EQ(bank->CurrentQuestion(), 1);
  EXPECT_FLOAT_EQ(bank->Coefficient, 4.8f);
}

TEST_F(QuizTest, AMissingBuiltInSetKeepsWhatWasReadAndIsLogged) {
  UseEnglishResource(QuestionsJson({{"a", 0}}));
  bank->ReadQuestions();
  // Only the folder below the root goes, so the resource root stays set and the load finds no
  // file.
  std::filesystem::remove_all(resourceRoot / "Questions");
  bank->ReadQuestions();
  EXPECT_EQ(Texts(bank->questions), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(engine::Log::Contains("Built-in question set missing"));
}

TEST_F(QuizTest, CoefficientFallsByATenthInSinglePrecision) {
  std::map<int, float> after;
  // No questions are loaded here: the coefficient falls with each step whether or not there is a
  // question to show.
  for (int k = 1; k <= 100; ++k) {
    bank->NextQuestion();
    after[k] = bank->Coefficient;
  }
  EXPECT_EQ(after[1], 4.9f);
  EXPECT_NEAR(after[40], 1.0000026f, 1e-6f);
  EXPECT_GT(after[40], 1.0f);  // so a 41st step still happens
  // Forty single-precision subtractions end a little above 1.0, so one more is made and the value
  // rests near 0.9. The remaining steps up to 100 leave it there.
  EXPECT_NEAR(after[41], 0.9000026f, 1e-6f);
  EXPECT_EQ(after[100], after[41]);
  bank->ResetQuiz();
  EXPECT_EQ(bank->Coefficient, 5.0f);
  EXPECT_EQ(bank->CurrentQuestion(), -1);
}

TEST_F(QuizTest, ReportsEveryAnsweredQuestionToBothServices) {
  bank->OrderByWeight(Questions({{"a", 0}, {"b", 0}, {"c", 0}}));
  bank->NextQuestion();  // from -1 to the first question: nothing answered yet
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(mobile->Names().empty());
  EXPECT_TRUE(social->Names().empty());

  bank->NextQuestion();
  bank->NextQuestion();
  EXPECT_EQ(changes, 3);
  // A step reports the question it leaves, numbered from one. Three steps go -1 to 0, 0 to 1 and 1
  // to 2, which makes three change events but only two reports.
  const std::vector<std::string> expected{"Answered the 1 question", "Answered the 2 question"};
  EXPECT_EQ(mobile->Names(), expected);
  EXPECT_EQ(social->Names(), expected);
  EXPECT_EQ(mobile->Flushes(), 2u);
  for (const auto& entry : mobile->Entries()) EXPECT_TRUE(entry.sent);
  for (const auto& entry : social->Entries()) EXPECT_TRUE(entry.params.empty());
}

TEST_F(QuizTest, HandsOutTheQuestionOnScreenInDataOrder) {
  bank->OrderByWeight(Quiz::ParseQuestions(
      R"([{"TextQuestion":"Capital of Italy?","Answer":["Rome","Milan","Turin"],"Weight":0}])"));
  bank->NextQuestion();
  // GetQuestionData also sets currentAnswer to the first answer in data order, which is the right
  // one; shuffling is left to the view.
  const auto [text, answers] = bank->GetQuestionData();
  EXPECT_EQ(text, "Capital of Italy?");
  EXPECT_EQ(answers, (std::vector<std::string>{"Rome", "Milan", "Turin"}));
  EXPECT_EQ(bank->currentAnswer, "Rome");
}

TEST_F(QuizTest, AfterTheLastQuestionComesTheClosingItem) {
  bank->OrderByWeight(Questions({{"a", 0}, {"b", 1}}));
  for (int i = 0; i < 2; ++i) {
    // Fetching the data in each round fills currentAnswer, so the empty string expected later
    // shows that the closing item clears it.
    bank->NextQuestion();
    (void)bank->GetQuestionData();
  }
  ASSERT_FALSE(bank->currentAnswer.empty());
  bank->NextQuestion();
  const auto [text, answers] = bank->GetQuestionData();
  EXPECT_EQ(text, "Поздравляю, вы ответили на все вопросы");
  EXPECT_EQ(answers, (std::vector<std::string>(3, "Хочу пиццу")));
  EXPECT_EQ(bank->currentAnswer, "");
  EXPECT_EQ(mobile->Names().back(), "The man answered all the questions");
  EXPECT_TRUE(mobile->Entries().back().sent);
  EXPECT_EQ(social->Names().back(), "Answered the 2 question");  // the closing event is not sent there
}

TEST_F(QuizTest, AnEmptyBankGivesTheClosingItemAtOnce) {
  // Neither 3 nor -1 is a known weight, so the bank ends up empty and the first step already lands
  // on the closing item. The exact event list shows that no answered question is reported.
  bank->OrderByWeight(Questions({{"odd", 3}, {"negative", -1}}));
  EXPECT_TRUE(bank->questions.empty());
  bank->NextQuestion();
  EXPECT_EQ(bank->GetQuestionData().first, "Поздравляю, вы ответили на все вопросы");
  EXPECT_EQ(mobile->Names(), (std::vector<std::string>{"The man answered all the questions"}));
}

TEST_F(QuizTest, PositionsOutsideTheRunAreSafe) {
  bank->OrderByWeight(Questions({{"a", 0}}));
  auto before = bank->GetQuestionData();  // before the first question point
  EXPECT_EQ(before.first, "");
  EXPECT_EQ(bank->currentAnswer, "");
  // With one question, position 0 is the question and 1 the closing item; 5 lies beyond both and
  // still gives the closing item.
  bank->SetCurrentQuestion(5);  // past the closing item
  EXPECT_EQ(bank->GetQuestionData().first, "Поздравляю, вы ответили на все вопросы");
  EXPECT_EQ(bank->currentAnswer, "");
}

TEST_F(QuizTest, ResetKeepsTheGroupsAndReshufflesThem) {
  std::vector<std::pair<std::string, int>> items;
  for (int i = 0; i < 30; ++i) items.push_back({"q" + std::to_string(i), i % 3});
  bank->OrderByWeight(Questions(items));
  bank->NextQuestion();
  const auto before = Texts(bank->questions);
  bank->ResetQuiz();
  const auto after = Texts(bank->questions);
  // With ten questions in each of three groups an unchanged order is practically impossible, and
  // the fixed seed keeps the outcome the same each time.
  EXPECT_NE(before, after);
  EXPECT_EQ(std::multiset<std::string>(before.begin(), before.end()),
            std::multiset<std::string>(after.begin(), after.end()));
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(bank->questions[i].Weight, i < 10 ? 0 : i < 20 ? 1 : 2);
  }
}

TEST(QuestionData, KeysInAnyCaseMissingKeysKeepTheirDefaults) {
  const auto list = Quiz::ParseQuestions(R"([
    {"textquestion": "lower", "ANSWER": ["a", null], "wEiGhT": 2, "Extra": true},
    {"Answer": ["only"]},
    {"TextQuestion": "no answers given"},
    {"TextQuestion": "empty answers", "Answer": []}
  ])");
  ASSERT_EQ(list.size(), 3u);  // the question with an empty answer list cannot be played
  EXPECT_EQ(list[0].TextQuestion, "lower");
  // A null answer becomes an empty string and keeps its place in the list.
  EXPECT_EQ(list[0].Answer, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(list[0].Weight, 2);
  EXPECT_EQ(list[1].TextQuestion, "");
  EXPECT_EQ(list[1].Weight, 0);
  // A missing Answer key gives three empty answers, unlike an explicit empty list, which drops the
  // question.
  EXPECT_EQ(list[2].Answer, std::vector<std::string>(3));
}

TEST(QuestionData, BrokenDataIsRejected) {
  // The cases cover empty text, an object instead of a list, a list element that is no object,
  // wrong value types, text cut short, and a number too large for a double.
  for (std::string_view text : {"", "{}", "[1]", R"([{"Answer": "one"}])", R"([{"Weight": "hard"}])",
                                R"([{"TextQuestion": 5}])", "[{", R"([{"Weight": 1e400}])"}) {
    EXPECT_THROW(Quiz::ParseQuestions(text), quiz::QuestionFormatError) << text;
  }
}

TEST(BuiltInQuestions, AreFitForPlay) {
  engine::Resources::Reset();
  const auto text = engine::Resources::LoadText(Quiz::kEnglishResource);
  ASSERT_TRUE(text.has_value());
  const auto list = Quiz::ParseQuestions(*text);
  std::map<int, int> perWeight;
  std::set<std::string> seen;
  for (const QuestionModel& q : list) {
    ++perWeight[q.Weight];
    EXPECT_TRUE(seen.insert(q.TextQuestion).second) << "twice: " << q.TextQuestion;
    ASSERT_EQ(q.Answer.size(), 3u) << q.TextQuestion;
    EXPECT_EQ(std::set<std::string>(q.Answer.begin(), q.Answer.end()).size(), 3u) << q.TextQuestion;
    for (const std::string& answer : q.Answer) {
      EXPECT_FALSE(answer.empty()) << q.TextQuestion;
      // size() counts bytes, so in UTF-8 a letter outside ASCII uses up more than one of the 20.
      EXPECT_LE(answer.size(), 20u) << "too long for a button: " << answer;
    }
  }
  // This has to come before the loop, because operator[] would insert a missing weight. Together
  // the two checks leave only the weights 0, 1 and 2.
  EXPECT_EQ(perWeight.size(), 3u);
  for (int weight = 0; weight <= 2; ++weight) EXPECT_GE(perWeight[weight], 25) << weight;
}

}  // namespace
