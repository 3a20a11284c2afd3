/*
 * Plays the quiz shown during a run: it starts by itself on creation, takes taps by answer index
 * and brings up the next question after a delay. A tap acts at once on speed, counter and sounds,
 * while the answered question leaves the list half a second later in a routine, so the tests step
 * game time to see it go. Speed, language and the run flags are static and shared with the rest of
 * the game, which is why tests that loop over cases begin each round with a fresh launch. Sounds
 * are read back from a backend that only records them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Text.h"
#include "quiz/VictorineForRunner.h"
#include "tests/game/QuizLabels.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;
using quiz::QuestionList;
using quiztest::RightIndex;
using quiztest::ThreeQuestions;
using quiztest::WrongIndex;

class VictorineForRunnerTest : public showcasetest::ShowcaseTest {
 protected:
  quiz::VictorineForRunner& Make(std::vector<QuestionList> questions = ThreeQuestions()) {
    // The quiz deals its first question as soon as it wakes, so labels, questions and sounds must
    // be in place by then. The batch lives until this function returns, and the callers find the
    // quiz already started.
    engine::AwakeBatch batch;
    auto& root = GameObject::Create("InRunQuiz");
    auto& quiz = root.AddComponent<quiz::VictorineForRunner>();
    quiztest::GiveLabelsAndQuestions(quiz, root, std::move(questions));
    quiz.Da = {"Sounds/CorrectAnswer", 0.0f};
    quiz.Net = {"Sounds/IncorrectAnswer", 0.0f};
    quiz.button = {"Sounds/Click", 0.0f};
    quiz.TRUE = &GameObject::Create("TRUE", root).AddComponent<engine::AudioSource>();
    quiz.FALSE = &GameObject::Create("FALSE", root).AddComponent<engine::AudioSource>();
    quiz.PRESSBUTTON = &GameObject::Create("PRESSBUTTON", root).AddComponent<engine::AudioSource>();
    return quiz;
  }
  // The cast is to a reference, so with any other kind of backend in use it throws at once instead
  // of giving a null.
  engine::NullAudioBackend& backend() {
    return dynamic_cast<engine::NullAudioBackend&>(engine::AudioBackend::Current());
  }
};

TEST_F(VictorineForRunnerTest, StartsAtCreationWithEveryAnswerDealtOnce) {
  // Question and answer order are random; forty seeds try many deals, and each seed can be
  // repeated when it fails.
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
    // Sorting copies of both lists leaves the order out of the comparison. Equal results mean that
    // each answer is on exactly one label, with none repeated or lost.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << "seed " << seed;
    // The current question stays in the list while it is shown, and randQ is its index there.
    EXPECT_EQ(quiz.qList[static_cast<std::size_t>(quiz.randQ)], quiz.crntQ);
  }
}

TEST_F(VictorineForRunnerTest, SecondStartDoesNothing) {
  auto& quiz = Make();
  const QuestionList first = quiz.crntQ;
  // Takes one of the three questions away by hand, so that the list can be compared after the
  // second start: it must stay at two, with the same question showing.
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
  for (const Case c :
       {Case{true, "TRUE", "Sounds/CorrectAnswer"}, Case{false, "FALSE", "Sounds/IncorrectAnswer"}}) {
    showcasetest::FreshLaunch();
    auto& quiz = Make();
    // Cleared after the quiz is made, so that the records hold the sounds of the tap and nothing
    // from the start.
    backend().Clear();
    quiz.AnswersButtons(c.right ? RightIndex(quiz) : WrongIndex(quiz));
    // The speed goes to 9 whether the answer is right or wrong; only the sound tells the two
    // apart.
    EXPECT_FLOAT_EQ(shared::Statistic::Speed, 9.0f);
    EXPECT_TRUE(quiz.QisOn);
    EXPECT_FLOAT_EQ(quiz._countAnswers, 1.0f);
    const auto& records = backend().records();
    // Each tap gives two records in a fixed order: the verdict at half volume from its own source,
    // then the button click at full volume.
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
  // The two waits stand on either side of the half second: at 0.45 s the question is still there,
  // and at 0.55 s it has been replaced.
  RunFor(0.45f);
  EXPECT_EQ(quiz.qList.size(), 3u);
  EXPECT_EQ(quiz.crntQ, first);
  RunFor(0.1f);
  EXPECT_EQ(quiz.qList.size(), 2u);
  // An answered question is removed from the list and not just skipped, so it cannot be dealt
  // again.
  EXPECT_EQ(std::count(quiz.qList.begin(), quiz.qList.end(), first), 0);
  EXPECT_NE(quiz.crntQ, first);
}

// Each tap starts its own half-second routine, and a second tap does not cancel the first. With
// taps at 0 and 0.2 s the routines fall due at 0.5 and 0.7 s, and the checks stand at 0.55 and
// 0.75 s. A routine retires whatever question is showing when it ends, not the one that was
// tapped.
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
    // With a single question, the first tap uses up the list, and the next deal finds nothing.
    auto& quiz = Make({{"Only", {"yes", "no", "maybe"}}});
    quiz.AnswersButtons(RightIndex(quiz));
    RunFor(0.6f);
    EXPECT_FALSE(quiz.hasQuestion());
    EXPECT_TRUE(quiz.qList.empty());
    EXPECT_EQ(quiz.qText->text, russian ? "Вопросы закончились!" : "That's all the questions!");
    for (auto* label : quiz.AnswersText) EXPECT_EQ(label->text, "");

    // The first tap left the speed at 9. Setting it to 3 makes any rise from the ignored tap
    // visible.
    shared::Statistic::Speed = 3.0f;
    backend().Clear();
    quiz.AnswersButtons(0);  // an empty label is no right answer, nor a tap to count
    // Still 1, from the tap on the real question.
    EXPECT_FLOAT_EQ(quiz._countAnswers, 1.0f);
    EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
    EXPECT_TRUE(backend().records().empty());
    // Long enough for a next-question routine to end, had the ignored tap started one.
    RunFor(1.0f);
    EXPECT_EQ(quiz.qText->text, russian ? "Вопросы закончились!" : "That's all the questions!");
  }
}

TEST_F(VictorineForRunnerTest, AQuizWithNoQuestionsStartsOnTheClosingLine) {
  // An empty list must not be dealt from: the quiz goes straight to having no question, and a tap
  // is not counted.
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
  // During a run the hint shows only when the runner is below 1.1, active and moving: 1.09 shows
  // it, 1.1 hides it. Those rows begin with the opposite state, so the frame has to change it.
  // Outside a run the hint is left as it was, even at a height of 2.0 where a run would hide it.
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
    // One frame is enough, since the hint is worked out anew on each update.
    Frames(1);
    EXPECT_EQ(hint.activeSelf(), c.hintAfter) << "start " << c.gameStart << " height " << c.height
                                              << " active " << c.playerActive << " speed " << c.speed;
  }
}

TEST_F(VictorineForRunnerTest, ClockRunsOnlyDuringARunWhileTheBirdsAreReady) {
  auto& quiz = Make();
  Frames(5);
  EXPECT_FLOAT_EQ(quiz.time, 0.0f);
  shared::Statistic::isGameStart = true;
  // Five frames add 0.5, so a frame here is a tenth of a second. Once isReady is false the clock
  // stands still but keeps its value; it is not set back to zero.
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
  // Starts from the raised speed, so that the fall to 3 can be put down to Restart.
  shared::Statistic::Speed = 9.0f;

  quiz.Restart();
  EXPECT_TRUE(point.activeSelf());
  EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
  EXPECT_EQ(quiz.Animator->lastTrigger(), "Menu");
  EXPECT_EQ(quiz.ScoreZone->lastTrigger(), "off");

  quiz.Menu();
  // Trigger counts add up over the whole test: this is the second "off", after the one from
  // Restart.
  EXPECT_EQ(quiz.ScoreZone->TriggerCount("off"), 2);
  EXPECT_EQ(quiz.StartBack->lastTrigger(), "on");

  quiz.ScoreZoneOn();
  EXPECT_EQ(quiz.ScoreZone->TriggerCount("off"), 3);
  EXPECT_EQ(quiz.ScoreZone->TriggerCount("on"), 0);
}

}  // namespace
