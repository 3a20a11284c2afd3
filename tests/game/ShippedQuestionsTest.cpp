// The question lists the game and its server ship, read through the game's own reader:
// enough questions of every weight that a run does not meet the same few again, and
// every question one a player can answer.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "quiz/Quiz.h"

namespace {

std::string ReadShipped(const std::filesystem::path& relative) {
  const auto path = std::filesystem::path(ZUMI_ASSETS_DIR) / ".." / relative;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ShippedList {
  const char* name;
  const char* path;
  int leastPerWeight;
};

class ShippedQuestions : public ::testing::TestWithParam<ShippedList> {};

TEST_P(ShippedQuestions, EveryWeightIsWellStockedAndEveryQuestionIsPlayable) {
  const auto questions = quiz::Quiz::ParseQuestions(ReadShipped(GetParam().path));
  std::array<int, 3> perWeight{};
  std::set<std::string> texts;
  for (const auto& q : questions) {
    SCOPED_TRACE(q.TextQuestion);
    ASSERT_GE(q.Weight, 0);
    ASSERT_LE(q.Weight, 2);
    ++perWeight[q.Weight];
    EXPECT_FALSE(q.TextQuestion.empty());
    EXPECT_TRUE(texts.insert(q.TextQuestion).second) << "asked twice";
    ASSERT_EQ(q.Answer.size(), 3u);
    const std::set<std::string> answers(q.Answer.begin(), q.Answer.end());
    EXPECT_EQ(answers.size(), 3u) << "two answers read the same";
    EXPECT_EQ(answers.count(""), 0u);
  }
  for (int weight = 0; weight < 3; ++weight)
    EXPECT_GE(perWeight[weight], GetParam().leastPerWeight) << "weight " << weight;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ShippedQuestions,
    ::testing::Values(ShippedList{"BuiltInEnglish", "assets/Resources/Questions/Questions_v2 ENG.json", 33},
                      ShippedList{"RussianSeed", "config/questions_ru.json", 40}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
