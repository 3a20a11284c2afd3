// The quiz view: showing and shuffling a question, judging taps, the colours at
// the check zone, the time bar at the three speeds, and the app-pause rule.
#include <gtest/gtest.h>

#include "engine/Time.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "shared/Statistic.h"
#include "tests/game/QuizRig.h"

namespace {

using quiz::QuizView;
using shared::Statistic;
using testsupport::QuizRig;

// Builds a fresh quiz screen for each test and records what the view reports: `rights` collects
// the time left passed with each right answer, `wrongs` counts the InCorrectAnswer events.
class QuizViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    engine::AudioBackend::UseNull();
    engine::Random::Seed(7);
    rig = QuizRig::Build();
    rig.view->CorrectAnswer.Subscribe([this](float left) { rights.push_back(left); });
    rig.view->InCorrectAnswer.Subscribe([this] { ++wrongs; });
  }
  void TearDown() override { engine::Engine::Reset(); }
  void RunFor(float seconds, float dt = 0.02f) {
    // Time is run as whole frames: 3.5 s at 0.02 s is 175 ticks. Rounding keeps a quotient that
    // falls just below a whole number from losing a frame.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) engine::Engine::Tick(dt);
  }
  std::vector<std::string> LabelTexts() const {
    std::vector<std::string> texts;
    for (const auto* label : rig.labels) texts.push_back(label->text);
    return texts;
  }

  QuizRig rig;
  std::vector<float> rights;
  int wrongs = 0;
};

TEST_F(QuizViewTest, ShowsTheQuestionWithItsAnswersShuffledOverTheLabels) {
  rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
  EXPECT_EQ(rig.view->QuestionText->text, "Столица Италии?");
  // The label order is random, so the texts are sorted before comparing. The right answer is known
  // by its text, not by its place.
  std::vector<std::string> shown = LabelTexts();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"Милан", "Рим", "Турин"}));
  EXPECT_EQ(rig.quiz->currentAnswer, "Рим");
}

TEST_F(QuizViewTest, TheShuffleDrawsEveryPartnerFromAllLabels) {
  // With the generator's draws known, the swaps i <-> j for i = 0, 1, 2 give the order.
  for (unsigned seed : {1u, 2u, 3u, 99u}) {
    engine::Random::Seed(seed);
    std::vector<int> draws;
    // One draw per label, taken in order, is what Shuffle must use up as well. With draws 2, 0, 1
    // the order a b c becomes c b a, then b c a, then b a c. A label may draw itself or one
    // already swapped.
    for (int i = 0; i < 3; ++i) draws.push_back(engine::Random::Range(0, 3));
    std::vector<std::string> expected{"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
      std::swap(expected[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(draws[i])]);

    for (std::size_t i = 0; i < 3; ++i) rig.labels[i]->text = std::string(1, static_cast<char>('a' + i));
    // Seeding again makes Shuffle see the same draws that were just recorded.
    engine::Random::Seed(seed);
    std::vector<engine::Text*> labels(rig.labels.begin(), rig.labels.end());
    // The vector is a copy of the pointers, while the check reads the rig's own labels. Shuffle
    // therefore has to swap the texts; reordering the pointers alone would change nothing on
    // screen.
    rig.view->Shuffle(labels);
    EXPECT_EQ(LabelTexts(), expected) << "seed " << seed;
  }
}

TEST_F(QuizViewTest, AQuestionWithTwoAnswersLeavesTheThirdLabelToTheShuffle) {
  // Only as many labels are written as there are answers. The third keeps its former text, and
  // that text takes part in the shuffle, so it can end up on any of the three buttons.
  for (auto* label : rig.labels) label->text = "old";
  rig.Show("Два ответа", {"да", "нет"});
  std::vector<std::string> shown = LabelTexts();
  std::vector<std::string> expected{"да", "нет", "old"};
  std::sort(shown.begin(), shown.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);
}

TEST_F(QuizViewTest, ColoursFollowTheTapAndTheCheck) {
  // The game's colours in 0-255 steps.
  const engine::Color S = engine::Color::FromBytes(0, 0, 0, 200);
  const engine::Color Red = engine::Color::FromBytes(175, 0, 0, 255);
  const engine::Color Orange = engine::Color::FromBytes(255, 105, 0, 255);
  const engine::Color Green = engine::Color::FromBytes(3, 175, 3, 255);
  struct Case {
    const char* name;
    std::optional<std::string> tap;  // the answer tapped, if any
    void (*check)(QuizView&);        // what the runner calls at the check zone
    engine::Color rim, milan, turin, panel;
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. The last
  // four columns are the colours of the three answers, found by text, and of the question panel.
  const Case cases[] = {
      {"right tap, then green", std::string("Рим"), [](QuizView& v) { v.SetColorGreen(); }, Green, S, S, S},
      {"wrong tap, then red on it only", std::string("Милан"), [](QuizView& v) { v.SetColorRed(); }, S, Red,
       S, S},
      {"no tap, then the panel red", std::nullopt, [](QuizView& v) { v.RedText(); }, S, S, S, Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Show resets the colours, which the next checks confirm, so no row sees what the row before
    // it painted.
    rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
    for (auto* b : rig.buttons) EXPECT_EQ(rig.ColorOf(*b), S);
    EXPECT_EQ(rig.panel->color, S);
    if (c.tap) {
      rig.view->OnAnswerTapped(rig.ButtonShowing(*c.tap));
      // Orange only marks the tapped button and is the same for a right and a wrong tap; the
      // verdict shows when the check is made.
      EXPECT_EQ(rig.ColorOf(rig.ButtonShowing(*c.tap)), Orange);
    }
    c.check(*rig.view);
    EXPECT_EQ(rig.ColorOf(rig.ButtonShowing("Рим")), c.rim);
    EXPECT_EQ(rig.ColorOf(rig.ButtonShowing("Милан")), c.milan);
    EXPECT_EQ(rig.ColorOf(rig.ButtonShowing("Турин")), c.turin);
    EXPECT_EQ(rig.panel->color, c.panel);
  }
}

TEST_F(QuizViewTest, TwoButtonsShowingTheRightAnswerBothCountAndBothTurnGreen) {
  rig.Show("Дважды", {"верно", "верно", "неверно"});
  int rightButtons = 0;
  for (auto* b : rig.buttons) {
    // Clearing the answer state before each tap makes the three taps count separately.
    rig.view->IsCorrectAnswerFalse();
    rig.view->OnAnswerTapped(*b);
    if (rig.view->IsCorrectAnswer() == true) ++rightButtons;
  }
  EXPECT_EQ(rightButtons, 2);
  // The taps coloured the buttons, so they are reset first and the green counted below comes from
  // SetColorGreen alone.
  rig.view->ResetColors();
  rig.view->SetColorGreen();
  int green = 0;
  for (auto* b : rig.buttons) green += rig.ColorOf(*b) == QuizView::Green ? 1 : 0;
  EXPECT_EQ(green, 2);
}

TEST_F(QuizViewTest, ARightTapPassesTheTimeLeftAndStopsTheBar) {
  rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
  Statistic::Speed = 3.0f;
  RunFor(3.5f);
  rig.view->OnAnswerTapped(rig.ButtonShowing("Рим"));
  ASSERT_EQ(rights.size(), 1u);
  // The clock counts whole physics steps: 3.5 s of frames of 0.02 s hold 209 or 210 of them.
  const float step = engine::Time::fixedDeltaTime();
  // At speed 3 the clock runs in real time, so 14 - 3.5 leaves 10.5 s. The tolerance is one
  // physics step plus a little for rounding.
  EXPECT_NEAR(rights[0], 10.5f, step + 1e-3f);
  EXPECT_EQ(rig.view->IsCorrectAnswer(), std::optional<bool>(true));
  EXPECT_EQ(wrongs, 0);
  const float frozen = rig.slider->value;
  RunFor(1.0f);
  EXPECT_EQ(rig.slider->value, frozen);
  EXPECT_EQ(rig.view->SendScore(), rights[0]);
}

TEST_F(QuizViewTest, ATapCountsTheTimeLeftWhenItWasMadeAtAnyFrameRate) {
  // A tap made 1.2 s into the question, read at the end of the frame it fell
  // in (for a long frame, up to 1/3 s later), or before the frame's steps ran
  // (the window reads taps ahead of the frame).
  struct Case {
    const char* name;
    float dt;
    float readAfter;  // seconds of frames run before the tap is read
  };
  // The view has to correct the clock in both directions. In the long frame 1.333 s have run when
  // the tap is read, so 0.133 s are given back; when read ahead only 1.0 s has run, so 0.2 s more
  // are taken off. Either way 12.8 s remain.
  const Case cases[] = {{"60 fps", 1.0f / 60.0f, 1.2f},
                        {"30 fps", 1.0f / 30.0f, 1.2f + 1.0f / 60.0f},
                        {"144 fps", 1.0f / 144.0f, 1.2f},
                        {"a long frame", 1.0f / 3.0f, 1.0f + 1.0f / 3.0f},
                        {"read ahead", 1.0f / 60.0f, 1.0f}};
  const float expected = 14.0f - 1.2f;  // at speed 3 the clock runs at its own pace
  engine::Engine::Tick(0.0f);           // the view starts, so its fixed steps run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rights.clear();
    rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
    Statistic::Speed = 3.0f;
    // The stamp is made on the fixed-step clock, so the moment of showing is read from the same
    // clock.
    const double shownAt = engine::Time::fixedTime();
    RunFor(c.readAfter, c.dt);
    {
      // The stamp applies while this object lives. The inner block ends it right after the tap, so
      // it does not carry over to the next question.
      const engine::Input::EventTime made(shownAt + 1.2);
      rig.view->OnAnswerTapped(rig.ButtonShowing("Рим"));
    }
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_NEAR(rights[0], expected, 1e-3f);
  }
  // Without a stamp a tap counts when it is read, as before.
  rights.clear();
  rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
  Statistic::Speed = 3.0f;
  RunFor(1.0f + 1.0f / 3.0f, 1.0f / 3.0f);
  rig.view->OnAnswerTapped(rig.ButtonShowing("Рим"));
  ASSERT_EQ(rights.size(), 1u);
  // Four frames of a third of a second have run, which leaves 14 - 1.333 = 12.667 s.
  EXPECT_NEAR(rights[0], 14.0f - (1.0f + 1.0f / 3.0f), 1e-3f);
}

TEST_F(QuizViewTest, AWrongTapRaisesInCorrectAnswerAndMarksFalse) {
  rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
  rig.view->OnAnswerTapped(rig.ButtonShowing("Турин"));
  EXPECT_EQ(wrongs, 1);
  EXPECT_TRUE(rights.empty());
  EXPECT_EQ(rig.view->IsCorrectAnswer(), std::optional<bool>(false));
  // A wrong tap stops the timer just as a right one does.
  EXPECT_FALSE(rig.view->TimerisOn());
}

TEST_F(QuizViewTest, ATapWithNoQuestionReadOrOnTheClosingItemIsWrong) {
  rig.quiz->OrderByWeight({});
  rig.quiz->SetCurrentQuestion(-1);
  rig.quiz->NextQuestion();  // the closing item at once
  EXPECT_EQ(rig.labels[0]->text, "Хочу пиццу");
  rig.view->OnAnswerTapped(*rig.buttons[0]);
  // Now the right answer and the label are both empty and would match as texts. The tap must still
  // count as wrong, which brings the total to two.
  rig.quiz->currentAnswer.clear();
  rig.labels[1]->text.clear();
  rig.view->OnAnswerTapped(*rig.buttons[1]);
  EXPECT_EQ(wrongs, 2);
  EXPECT_TRUE(rights.empty());
}

TEST_F(QuizViewTest, TheBarRunsAtSpeedOverThree) {
  struct Case {
    float speed;
    float secondsToEmpty;  // infinity: never
  };
  // The clock loses speed / 3 seconds per second, so 14 s last 4.67 s at speed 9. At speed 0 it
  // stands still, and the negative value marks that row. The bar shows a hundred units per second
  // left: 14 s are 1400.
  const Case cases[] = {{3.0f, 14.0f}, {9.0f, 14.0f / 3.0f}, {0.0f, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
    // The row before may have ended with the buttons switched off, so they are switched on again
    // before the countdown is watched.
    rig.ui->AnswerButtonsInteratbleOn();
    Statistic::Speed = c.speed;
    EXPECT_EQ(rig.slider->maxValue, 1400.0f);
    EXPECT_EQ(rig.slider->value, 1400.0f);
    if (c.secondsToEmpty < 0) {
      RunFor(30.0f);
      EXPECT_EQ(rig.slider->value, 1400.0f);
      EXPECT_TRUE(rig.AnyButtonInteractable());
      continue;
    }
    // Looking 0.1 s before and 0.1 s after the expected end keeps the check independent of the
    // exact step in which the time runs out.
    RunFor(c.secondsToEmpty - 0.1f);
    EXPECT_TRUE(rig.AnyButtonInteractable());
    EXPECT_GT(rig.slider->value, 0.0f);
    RunFor(0.2f);
    EXPECT_FALSE(rig.AnyButtonInteractable());
    EXPECT_EQ(rig.slider->value, 0.0f);
    EXPECT_EQ(rig.view->DeltaTime, 0.0f);
    // Running out of time leaves the answer state empty, which is different from false after a
    // wrong tap.
    EXPECT_FALSE(rig.view->IsCorrectAnswer().has_value());
    // It keeps switching them off until the timer stops.
    rig.ui->AnswerButtonsInteratbleOn();
    RunFor(0.04f);
    EXPECT_FALSE(rig.AnyButtonInteractable());
  }
}

TEST_F(QuizViewTest, NoQuestionOnScreenMeansNoCountdown) {
  Statistic::Speed = 3.0f;
  // The speed is set and the time is full, so the missing question is the only thing that holds
  // the clock.
  rig.view->ResetTime();
  RunFor(2.0f);
  EXPECT_EQ(rig.view->TimeForQuestion, 14.0f);
}

TEST_F(QuizViewTest, PausingTheAppDuringARunLosesTheQuestionOnce) {
  rig.Show("Столица Италии?", {"Рим", "Милан", "Турин"});
  Statistic::isGameStart = false;
  rig.view->OnApplicationPause(true);
  EXPECT_EQ(wrongs, 0);
  EXPECT_TRUE(rig.view->TimerisOn());

  Statistic::isGameStart = true;
  rig.view->OnApplicationPause(true);
  rig.view->OnApplicationPause(false);
  EXPECT_EQ(wrongs, 1);
  // The question is lost through the same event as a wrong tap, but the answer state stays empty
  // because nothing was tapped. Coming back from the pause raises nothing more.
  EXPECT_FALSE(rig.view->IsCorrectAnswer().has_value());
  EXPECT_FALSE(rig.view->TimerisOn());
}

TEST_F(QuizViewTest, TheQuizZoneAnimationIsSwitchedOnByTrigger) {
  auto& zone = engine::GameObject::Create("VictorineZone").AddComponent<engine::Animator>();
  rig.view->VictorineZone = &zone;
  rig.view->AnimationOn();
  // The view only sets the trigger named "on"; the animator needs no controller for this check.
  EXPECT_EQ(zone.lastTrigger(), "on");
}

}  // namespace
