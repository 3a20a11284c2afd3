#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Text.h"
#include "quiz/Victorine.h"
#include "quiz/VictorineForRunner.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;
using quiz::QuestionList;

std::vector<QuestionList> ThreeQuestions() {
  return {{"Q1", {"a1", "b1", "c1"}}, {"Q2", {"a2", "b2", "c2"}}, {"Q3", {"a3", "b3", "c3"}}};
}

// The labels of a quiz built the way a layout builds it.
struct Labels {
  engine::Text* question = nullptr;
  std::vector<engine::Text*> answers;
};

Labels MakeLabels(GameObject& parent) {
  Labels labels;
  labels.question = &GameObject::Create("qText", parent).AddComponent<engine::Text>();
  for (int i = 0; i < 3; ++i) {
    labels.answers.push_back(&GameObject::Create("Answer" + std::to_string(i), parent).AddComponent<engine::Text>());
  }
  return labels;
}

// The index of the label that shows the right answer of the question on screen.
int RightIndex(const quiz::EditorQuiz& quiz) {
  for (int i = 0; i < static_cast<int>(quiz.AnswersText.size()); ++i) {
    if (quiz.IsRightAnswer(i)) return i;
  }
  return -1;
}
int WrongIndex(const quiz::EditorQuiz& quiz) { return (RightIndex(quiz) + 1) % 3; }

class VictorineForRunnerTest : public showcasetest::ShowcaseTest {
 protected:
  quiz::VictorineForRunner& Make(std::vector<QuestionList> questions = ThreeQuestions()) {
    engine::AwakeBatch batch;
    auto& root = GameObject::Create("InRunQuiz");
    auto& quiz = root.AddComponent<quiz::VictorineForRunner>();
    const Labels labels = MakeLabels(root);
    quiz.qText = labels.question;
    quiz.AnswersText = labels.answers;
    quiz.Questions = std::move(questions);
    quiz.Da = {"Sounds/CorrectAnswer", 0.0f};
    quiz.Net = {"Sounds/IncorrectAnswer", 0.0f};
    quiz.button = {"Sounds/Click", 0.0f};
    quiz.TRUE = &GameObject::Create("TRUE", root).AddComponent<engine::AudioSource>();
    quiz.FALSE = &GameObject::Create("FALSE", root).AddComponent<engine::AudioSource>();
    quiz.PRESSBUTTON = &GameObject::Create("PRESSBUTTON", root).AddComponent<engine::AudioSource>();
    return quiz;
  }
  engine::NullAudioBackend& backend() { return dynamic_cast<engine::NullAudioBackend&>(engine::AudioBackend::Current()); }
};

TEST_F(VictorineForRunnerTest, StartsAtCreationWithEveryAnswerDealtOnce) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    showcasetest::FreshLaunch();
    engine::Random::Seed(seed);
    auto& quiz = Make();
    ASSERT_EQ(quiz.Rele, 1);
    ASSERT_TRUE(quiz.hasQuestion());
    EXPECT_EQ(quiz.qText->text, quiz.crntQ.Question);
    std::vector<std::string> shown;
    for (auto* label : quiz.AnswersText) shown.push_back(label->text);
    std::vector<std::string> expected = quiz.crntQ.Answer;
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << "seed " << seed;
    EXPECT_EQ(quiz.qList[static_cast<std::size_t>(quiz.randQ)], quiz.crntQ);
  }
}

TEST_F(VictorineForRunnerTest, SecondStartDoesNothing) {
  auto& quiz = Make();
  const QuestionList first = quiz.crntQ;
  quiz.qList.pop_back();
  quiz.OnClickPlay();
  EXPECT_EQ(quiz.qList.size(), 2u);
  EXPECT_EQ(quiz.crntQ, first);
}

TEST_F(VictorineForRunnerTest, RightAndWrongTapsBothRaiseTheSpeedWithTheirOwnSound) {
  struct Case {
    bool right;
    const char* source;
    const char* clip;
  };
  for (const Case c : {Case{true, "TRUE", "Sounds/CorrectAnswer"}, Case{false, "FALSE", "Sounds/IncorrectAnswer"}}) {
    showcasetest::FreshLaunch();
    auto& quiz = Make();
    backend().Clear();
    quiz.AnswersButtons(c.right ? RightIndex(quiz) : WrongIndex(quiz));
    EXPECT_FLOAT_EQ(shared::Statistic::Speed, 9.0f);
    EXPECT_TRUE(quiz.QisOn);
    EXPECT_FLOAT_EQ(quiz._countAnswers, 1.0f);
    const auto& records = backend().records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].source, c.source);
    EXPECT_EQ(records[0].clip, c.clip);
    EXPECT_FLOAT_EQ(records[0].volume, 0.5f);
    EXPECT_EQ(records[1].source, "PRESSBUTTON");
    EXPECT_EQ(records[1].clip, "Sounds/Click");
    EXPECT_FLOAT_EQ(records[1].volume, 1.0f);
  }
}

TEST_F(VictorineForRunnerTest, TheNextQuestionComesHalfASecondAfterATap) {
  auto& quiz = Make();
  const QuestionList first = quiz.crntQ;
  quiz.AnswersButtons(0);
  RunFor(0.45f);
  EXPECT_EQ(quiz.qList.size(), 3u);
  EXPECT_EQ(quiz.crntQ, first);
  RunFor(0.1f);
  EXPECT_EQ(quiz.qList.size(), 2u);
  EXPECT_EQ(std::count(quiz.qList.begin(), quiz.qList.end(), first), 0);
  EXPECT_NE(quiz.crntQ, first);
}

TEST_F(VictorineForRunnerTest, TwoQuickTapsRetireTwoQuestions) {
  auto& quiz = Make();
  const QuestionList first = quiz.crntQ;
  quiz.AnswersButtons(RightIndex(quiz));
  RunFor(0.2f);
  quiz.AnswersButtons(RightIndex(quiz));
  EXPECT_FLOAT_EQ(quiz._countAnswers, 2.0f);
  RunFor(0.35f);  // the first routine retires the first question and brings up a second
  ASSERT_EQ(quiz.qList.size(), 2u);
  const QuestionList second = quiz.crntQ;
  RunFor(0.2f);  // the second routine retires that one, unanswered
  ASSERT_EQ(quiz.qList.size(), 1u);
  EXPECT_NE(quiz.qList.front(), first);
  EXPECT_NE(quiz.qList.front(), second);
  EXPECT_EQ(quiz.crntQ, quiz.qList.front());
}

TEST_F(VictorineForRunnerTest, AfterTheLastQuestionItShowsTheClosingLineAndIgnoresTaps) {
  for (const bool russian : {true, false}) {
    showcasetest::FreshLaunch();
    shared::Statistic::Russian = russian;
    auto& quiz = Make({{"Only", {"yes", "no", "maybe"}}});
    quiz.AnswersButtons(RightIndex(quiz));
    RunFor(0.6f);
    EXPECT_FALSE(quiz.hasQuestion());
    EXPECT_TRUE(quiz.qList.empty());
    EXPECT_EQ(quiz.qText->text, russian ? "Вопросы закончились!" : "That's all the questions!");
    for (auto* label : quiz.AnswersText) EXPECT_EQ(label->text, "");

    shared::Statistic::Speed = 3.0f;
    backend().Clear();
    quiz.AnswersButtons(0);  // an empty label is no right answer, nor a tap to count
    EXPECT_FLOAT_EQ(quiz._countAnswers, 1.0f);
    EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
    EXPECT_TRUE(backend().records().empty());
    RunFor(1.0f);
    EXPECT_EQ(quiz.qText->text, russian ? "Вопросы закончились!" : "That's all the questions!");
  }
}

TEST_F(VictorineForRunnerTest, AQuizWithNoQuestionsStartsOnTheClosingLine) {
  auto& quiz = Make({});
  EXPECT_FALSE(quiz.hasQuestion());
  quiz.AnswersButtons(0);
  RunFor(1.0f);
  EXPECT_FLOAT_EQ(quiz._countAnswers, 0.0f);
}

TEST_F(VictorineForRunnerTest, RunningHintFollowsTheRunnersHeightActivityAndSpeed) {
  struct Case {
    bool gameStart;
    float height;
    bool playerActive;
    float speed;
    bool hintBefore;
    bool hintAfter;
  };
  const Case cases[] = {
      {true, 0.5f, true, 3.0f, false, true},   {true, 1.09f, true, 9.0f, false, true},
      {true, 1.1f, true, 3.0f, true, false},   {true, 2.0f, true, 3.0f, true, false},
      {true, 0.5f, false, 3.0f, true, false},  {true, 0.5f, true, 0.0f, true, false},
      {false, 0.5f, true, 3.0f, false, false}, {false, 2.0f, true, 3.0f, true, true},
  };
  for (const auto& c : cases) {
    showcasetest::FreshLaunch();
    auto& quiz = Make();
    auto& hint = GameObject::Create("RUN");
    auto& player = GameObject::Create("Player");
    hint.SetActive(c.hintBefore);
    player.transform().SetPosition({0, c.height, 0});
    player.SetActive(c.playerActive);
    quiz.RUN = &hint;
    quiz.Player = &player;
    shared::Statistic::isGameStart = c.gameStart;
    shared::Statistic::Speed = c.speed;
    Frames(1);
    EXPECT_EQ(hint.activeSelf(), c.hintAfter)
        << "start " << c.gameStart << " height " << c.height << " active " << c.playerActive << " speed " << c.speed;
  }
}

TEST_F(VictorineForRunnerTest, ClockRunsOnlyDuringARunWhileTheBirdsAreReady) {
  auto& quiz = Make();
  Frames(5);
  EXPECT_FLOAT_EQ(quiz.time, 0.0f);
  shared::Statistic::isGameStart = true;
  Frames(5);
  EXPECT_NEAR(quiz.time, 0.5f, 1e-5f);
  runner::Stats::isReady = false;
  Frames(5);
  EXPECT_NEAR(quiz.time, 0.5f, 1e-5f);
}

TEST_F(VictorineForRunnerTest, RestartMenuAndScoreZoneHandlers) {
  auto& quiz = Make();
  auto& holder = GameObject::Create("Animators");
  quiz.Animator = &AnimatorOn(GameObject::Create("Camera", holder));
  quiz.ScoreZone = &AnimatorOn(GameObject::Create("ScoreZone", holder));
  quiz.StartBack = &AnimatorOn(GameObject::Create("StartBack", holder));
  auto& point = GameObject::Create("NewVopros");
  point.SetActive(false);
  quiz.NewVopros = &point;
  shared::Statistic::Speed = 9.0f;

  quiz.Restart();
  EXPECT_TRUE(point.activeSelf());
  EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
  EXPECT_EQ(quiz.Animator->lastTrigger(), "Menu");
  EXPECT_EQ(quiz.ScoreZone->lastTrigger(), "off");

  quiz.Menu();
  EXPECT_EQ(quiz.ScoreZone->TriggerCount("off"), 2);
  EXPECT_EQ(quiz.StartBack->lastTrigger(), "on");

  quiz.ScoreZoneOn();
  EXPECT_EQ(quiz.ScoreZone->TriggerCount("off"), 3);
  EXPECT_EQ(quiz.ScoreZone->TriggerCount("on"), 0);
}

class VictorineTest : public showcasetest::ShowcaseTest {
 protected:
  // The race: the second bird starts `distance` units from the finish.
  quiz::Victorine& Make(std::vector<QuestionList> questions = ThreeQuestions()) {
    engine::AwakeBatch batch;
    auto& root = GameObject::Create("Race");
    auto& race = root.AddComponent<quiz::Victorine>();
    panel = &GameObject::Create("VictorinePanel", root);
    table = &GameObject::Create("AnswersTable", *panel);
    result = &GameObject::Create("RatingPanel", root);
    result->SetActive(false);
    const Labels labels = MakeLabels(*table);
    race.qText = labels.question;
    race.AnswersText = labels.answers;
    race.Questions = std::move(questions);
    race.victorinePanel = panel;
    race.AnswersTable = table;
    race.ratingPanel = result;
    race.ratingScore = &GameObject::Create("RatingScore", *result).AddComponent<engine::Text>();
    finish = &GameObject::Create("Finish").transform();
    finish->SetPosition({10, 0, 0});
    race.endPosition = finish;
    bird = &GameObject::Create("Bird2");
    race.Bird2 = bird;
    return race;
  }
  GameObject* panel = nullptr;
  GameObject* table = nullptr;
  GameObject* result = nullptr;
  GameObject* bird = nullptr;
  engine::Transform* finish = nullptr;
};

TEST_F(VictorineTest, RightAnswerBoostsTheSecondBirdForThreeSecondsAndASecondOneDoesNotExtendIt) {
  auto& race = Make();
  race.AnswersButtons(RightIndex(race));
  EXPECT_TRUE(race.BuffOn);
  EXPECT_FLOAT_EQ(race._trueAnswers, 1.0f);
  RunFor(0.1f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.5f);
  RunFor(1.4f);
  ASSERT_TRUE(race.hasQuestion());
  race.AnswersButtons(RightIndex(race));  // 1.5 s into the boost
  EXPECT_FLOAT_EQ(race._trueAnswers, 2.0f);
  RunFor(1.45f);
  EXPECT_TRUE(race.BuffOn);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.5f);
  RunFor(0.1f);  // three seconds after it began
  EXPECT_FALSE(race.BuffOn);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.25f);
  RunFor(2.0f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.25f);
}

TEST_F(VictorineTest, WrongAnswerGivesNoBoostAndNoSound) {
  auto& race = Make();
  const float before = runner::Stats::MovementVelocitySecondBird;
  race.AnswersButtons(WrongIndex(race));
  RunFor(0.5f);
  EXPECT_FALSE(race.BuffOn);
  EXPECT_FLOAT_EQ(race._trueAnswers, 0.0f);
  EXPECT_FLOAT_EQ(race._countAnswers, 1.0f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, before);
  EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
  EXPECT_TRUE(dynamic_cast<engine::NullAudioBackend&>(engine::AudioBackend::Current()).records().empty());
}

TEST_F(VictorineTest, AQuestionAfterAnAnswerIsSkippedAfterSevenSecondsWithoutCounting) {
  auto& race = Make();
  RunFor(10.0f);  // the first question has no limit
  EXPECT_EQ(race.qList.size(), 3u);
  race.AnswersButtons(RightIndex(race));
  RunFor(0.6f);
  ASSERT_EQ(race.qList.size(), 2u);
  const QuestionList waiting = race.crntQ;
  RunFor(6.3f);  // 6.9 s since the answer
  EXPECT_EQ(race.crntQ, waiting);
  RunFor(0.2f);  // the skip starts the replacement
  EXPECT_FALSE(race.QisOn);
  RunFor(0.5f);
  EXPECT_EQ(race.qList.size(), 1u);
  EXPECT_NE(race.crntQ, waiting);
  EXPECT_FLOAT_EQ(race._countAnswers, 1.0f);
  EXPECT_FLOAT_EQ(race._trueAnswers, 1.0f);
  RunFor(15.0f);  // after a skip, no limit until the next answer
  EXPECT_EQ(race.qList.size(), 1u);
}

TEST_F(VictorineTest, TheAnswerTableHidesOnceEveryQuestionHasBeenAnswered) {
  auto& race = Make();
  for (int i = 0; i < 2; ++i) {
    race.AnswersButtons(RightIndex(race));
    RunFor(0.6f);
    EXPECT_TRUE(table->activeSelf());
  }
  race.AnswersButtons(RightIndex(race));
  Frames(1);
  EXPECT_FALSE(table->activeSelf());
  RunFor(0.6f);  // the replacement finds no question left
  EXPECT_FALSE(race.hasQuestion());
  EXPECT_TRUE(race.qList.empty());
}

TEST_F(VictorineTest, TheFinishFreezesTheScoreAndSwapsThePanels) {
  auto& race = Make();
  race.AnswersButtons(RightIndex(race));
  RunFor(0.6f);
  race.AnswersButtons(WrongIndex(race));
  RunFor(3.4f);  // four seconds in, one right of two
  bird->transform().SetPosition(finish->position());
  Frames(1, 0.05f);
  EXPECT_TRUE(race.lampochka);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(result->activeSelf());
  EXPECT_NEAR(race._ratingScore, 4.05f * 0.5f, 1e-3f);
  EXPECT_EQ(race.ratingScore->text, quiz::Victorine::ScoreText(race._ratingScore));
  const float frozen = race._ratingScore;
  RunFor(2.0f);
  EXPECT_FLOAT_EQ(race._ratingScore, frozen);
  EXPECT_EQ(race.ratingScore->text, quiz::Victorine::ScoreText(frozen));
}

TEST_F(VictorineTest, ARaceEndedBeforeTheFirstTapScoresZero) {
  auto& race = Make();
  RunFor(2.0f);
  bird->transform().SetPosition(finish->position());
  Frames(1);
  EXPECT_TRUE(race.lampochka);
  EXPECT_FALSE(std::isnan(race._ratingScore));
  EXPECT_EQ(race.ratingScore->text, "0");
}

TEST_F(VictorineTest, ASlowerFinishWithTheSameShareScoresHigher) {
  float scores[2] = {};
  const float raceSeconds[2] = {3.0f, 6.0f};
  for (int i = 0; i < 2; ++i) {
    showcasetest::FreshLaunch();
    auto& race = Make();
    race.AnswersButtons(RightIndex(race));
    RunFor(raceSeconds[i]);
    bird->transform().SetPosition(finish->position());
    Frames(1);
    scores[i] = race._ratingScore;
  }
  EXPECT_GT(scores[1], scores[0]);
}

TEST(VictorineScore, ScoreTextAndShare) {
  const std::pair<float, const char*> shown[] = {
      {0.0f, "0"},        {12.5f, "12.5"}, {15.121819f, "15.1"}, {12.0f, "12"},
      {9.96f, "10"},      {0.04f, "0"},    {-0.4f, "-0.4"},      {1e30f, "1e+30"},
  };
  for (const auto& [score, text] : shown) EXPECT_EQ(quiz::Victorine::ScoreText(score), text) << score;
  EXPECT_FLOAT_EQ(quiz::Victorine::RaceScore(10.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(quiz::Victorine::RaceScore(10.0f, 3.0f, 4.0f), 7.5f);
}

}  // namespace
