/*
 * Drives a quiz::Victorine component in a small race scene and checks its answer counters, its
 * speed boost, its question timing, its score and the panels it shows. The fixture builds and
 * wires the scene. A test then answers through AnswersButtons, lets simulated time pass with
 * RunFor or Frames, and reads the component's fields and the runner::Stats globals. Make has to
 * run before a test touches the scene pointers. Most checks sit just before and just after a
 * deadline, so the order and lengths of the time steps are part of each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Text.h"
#include "quiz/Victorine.h"
#include "tests/game/QuizLabels.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;
using quiz::QuestionList;
using quiztest::RightIndex;
using quiztest::ThreeQuestions;
using quiztest::WrongIndex;

// The pointers are null until Make fills them, and a second Make in the same test overwrites them
// with the objects of the newer scene.
class VictorineTest : public showcasetest::ShowcaseTest {
 protected:
  // The race: the second bird starts `distance` units from the finish.
  quiz::Victorine& Make(std::vector<QuestionList> questions = ThreeQuestions()) {
    // Spans the whole function because the component is added before the objects its fields point
    // to have been created.
    engine::AwakeBatch batch;
    auto& root = GameObject::Create("Race");
    auto& race = root.AddComponent<quiz::Victorine>();
    panel = &GameObject::Create("VictorinePanel", root);
    table = &GameObject::Create("AnswersTable", *panel);
    result = &GameObject::Create("RatingPanel", root);
    // Starts hidden, so finding it active after the finish proves that the component switched it
    // on.
    result->SetActive(false);
    quiztest::GiveLabelsAndQuestions(race, *table, std::move(questions));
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
  // 0.1 + 1.4 + 1.45 = 2.95 s since the first right answer, just short of the end of the boost.
  RunFor(1.45f);
  EXPECT_TRUE(race.BuffOn);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.5f);
  RunFor(0.1f);  // three seconds after it began
  EXPECT_FALSE(race.BuffOn);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.25f);
  // This reaches 5.05 s. A boost restarted by the second answer at 1.5 s would have run until 4.5
  // s, so the normal 0.25 must hold past that point too.
  RunFor(2.0f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.25f);
}

TEST_F(VictorineTest, WrongAnswerGivesNoBoostAndNoSound) {
  auto& race = Make();
  // The velocity is a global, so it is read before the answer and compared with itself afterwards.
  const float before = runner::Stats::MovementVelocitySecondBird;
  race.AnswersButtons(WrongIndex(race));
  RunFor(0.5f);
  EXPECT_FALSE(race.BuffOn);
  EXPECT_FLOAT_EQ(race._trueAnswers, 0.0f);
  EXPECT_FLOAT_EQ(race._countAnswers, 1.0f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, before);
  EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
  // The cast to a reference throws std::bad_cast if another backend is current, so the test fails
  // instead of checking the wrong recorder.
  EXPECT_TRUE(dynamic_cast<engine::NullAudioBackend&>(engine::AudioBackend::Current()).records().empty());
}

TEST_F(VictorineTest, AQuestionAfterAnAnswerIsSkippedAfterSevenSecondsWithoutCounting) {
  auto& race = Make();
  RunFor(10.0f);  // the first question has no limit
  // qList still contains the question on show: it holds 3 at the start, 2 once the first answer
  // has been replaced, and none after the third.
  EXPECT_EQ(race.qList.size(), 3u);
  race.AnswersButtons(RightIndex(race));
  RunFor(0.6f);
  ASSERT_EQ(race.qList.size(), 2u);
  // A copy, because crntQ takes on the next question when the replacement happens.
  const QuestionList waiting = race.crntQ;
  RunFor(6.3f);  // 6.9 s since the answer
  EXPECT_EQ(race.crntQ, waiting);
  // 0.6 + 6.3 + 0.2 = 7.1 s since the answer, just past the limit. The next question needs a
  // little longer to appear, hence the further 0.5 s before the list is checked.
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
  // The third of three questions. The table has to go within one frame of this answer, while the
  // list empties only with the later replacement.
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
  // The finishing frame counts towards the time: 0.6 + 3.4 + 0.05 = 4.05 s. With one right answer
  // of two the score is 4.05 * 0.5 = 2.025.
  Frames(1, 0.05f);
  EXPECT_TRUE(race.lampochka);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(result->activeSelf());
  EXPECT_NEAR(race._ratingScore, 4.05f * 0.5f, 1e-3f);
  EXPECT_EQ(race.ratingScore->text, quiz::Victorine::ScoreText(race._ratingScore));
  const float frozen = race._ratingScore;
  // The clock keeps running after the finish, so a score still being computed would have grown by
  // now.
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
  // With no answers the share of right ones would be 0 / 0, which is NaN in floating point, so the
  // score has to be set to zero explicitly.
  EXPECT_FALSE(std::isnan(race._ratingScore));
  EXPECT_EQ(race.ratingScore->text, "0");
}

TEST_F(VictorineTest, ASlowerFinishWithTheSameShareScoresHigher) {
  float scores[2] = {};
  const float raceSeconds[2] = {3.0f, 6.0f};
  for (int i = 0; i < 2; ++i) {
    // Each round starts from a fresh launch and builds its own scene, so only the copied score is
    // carried from one round to the next.
    showcasetest::FreshLaunch();
    auto& race = Make();
    race.AnswersButtons(RightIndex(race));
    RunFor(raceSeconds[i]);
    bird->transform().SetPosition(finish->position());
    Frames(1);
    scores[i] = race._ratingScore;
  }
  // Both shares are 1 of 1, so the scores are about 3 and 6 and differ by race time alone.
  EXPECT_GT(scores[1], scores[0]);
}

TEST(VictorineScore, ScoreTextAndShare) {
  const std::pair<float, const char*> shown[] = {
      {0.0f, "0"},   {12.5f, "12.5"}, {15.121819f, "15.1"}, {12.0f, "12"},
      {9.96f, "10"}, {0.04f, "0"},    {-0.4f, "-0.4"},      {1e30f, "1e+30"},
  };
  // Scores are rounded to one decimal and a trailing zero is dropped, so 9.96 becomes "10" and
  // 0.04 becomes "0". Very large values fall back to exponent form.
  for (const auto& [score, text] : shown) EXPECT_EQ(quiz::Victorine::ScoreText(score), text) << score;
  EXPECT_FLOAT_EQ(quiz::Victorine::RaceScore(10.0f, 0.0f, 0.0f), 0.0f);
  // Time multiplied by the share of right answers: 10 * 3 / 4 = 7.5.
  EXPECT_FLOAT_EQ(quiz::Victorine::RaceScore(10.0f, 3.0f, 4.0f), 7.5f);
}

}  // namespace
