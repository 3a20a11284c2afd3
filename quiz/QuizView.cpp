#include "quiz/QuizView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "quiz/Quiz.h"
#include "shared/Statistic.h"

namespace quiz {

void QuizView::Awake() {
  SetSliderMaxValue();
  if (Quiz != nullptr) {
    Quiz->QuestionChanged.Subscribe([this] { Quiz_QuestionChanged(); });
  }
  TimeForQuestion = QuestionSeconds;
  if (Quiz != nullptr) Quiz->ReadQuestions();
  for (engine::Button* button : AnswerButton) {
    if (button != nullptr) {
      button->onClick.Subscribe([this, button] { OnAnswerTapped(*button); });
    }
  }
}

void QuizView::FixedUpdate() {
  if (QuestionIsOn && timerIsOn_) {
    CalcTime();
  }
}

void QuizView::Update(float /*deltaTime*/) {
  if (QuestionIsOn && timerIsOn_) {
    SetSliderValue();
  }
}

void QuizView::OnApplicationPause(bool paused) {
  // Going to the background mid-run loses the question; the mark stays absent,
  // so its check zone takes the no-answer path.
  if (paused && shared::Statistic::isGameStart) {
    InCorrectAnswer.Raise();
    timerIsOn_ = false;
  }
}

void QuizView::SetSliderMaxValue() {
  if (Timer == nullptr) return;
  Timer->maxValue = SliderMax;
  Timer->SetValue(TimeForQuestion * SliderScale);
}

void QuizView::SetSliderValue() {
  if (Timer != nullptr) Timer->SetValue(TimeForQuestion * SliderScale);
}

void QuizView::ResetSliderValue() {
  if (Timer != nullptr) Timer->SetValue(SliderMax);
}

void QuizView::AnimationOn() {
  if (VictorineZone != nullptr) VictorineZone->SetTrigger("on");
}

void QuizView::IsCorrectAnswerFalse() { isCorrectAnswer_.reset(); }

void QuizView::Quiz_QuestionChanged() {
  if (Quiz == nullptr) return;
  const auto [text, answers] = Quiz->GetQuestionData();
  SetQuiz(text, answers);
}

void QuizView::SetQuiz(const std::string& questionText, const std::vector<std::string>& answer) {
  if (QuestionText != nullptr) QuestionText->text = questionText;
  // A question with fewer answers than labels leaves the others as they were.
  const std::size_t count = std::min(answer.size(), Answer.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (Answer[i] != nullptr) Answer[i]->text = answer[i];
  }
  Shuffle(Answer);
}

void QuizView::Shuffle(std::vector<engine::Text*>& answer) {
  const int count = static_cast<int>(answer.size());
  for (int i = 0; i < count; ++i) {
    const int j = engine::Random::Range(0, count);
    engine::Text* a = answer[static_cast<std::size_t>(i)];
    engine::Text* b = answer[static_cast<std::size_t>(j)];
    if (i != j && a != nullptr && b != nullptr) std::swap(a->text, b->text);
  }
}

void QuizView::ResetColors() {
  for (std::size_t i = 0; i < AnswerButton.size() && i < 3; ++i) {
    if (AnswerButton[i] != nullptr) Paint(&AnswerButton[i]->gameObject(), Standart);
  }
  Paint(TextTable, Standart);
}

void QuizView::SetColorGreen() {
  for (engine::Button* button : AnswerButton) {
    if (button != nullptr && IsRightAnswer(AnswerTextOf(*button))) Paint(&button->gameObject(), Green);
  }
}

void QuizView::SetColorRed() {
  for (engine::Button* button : AnswerButton) {
    if (button == nullptr || IsRightAnswer(AnswerTextOf(*button))) continue;
    const engine::Image* image = ImageOf(&button->gameObject());
    if (image != nullptr && image->color == Orange) Paint(&button->gameObject(), Red);
  }
}

void QuizView::RedText() { Paint(TextTable, Red); }

void QuizView::ResetTime() {
  TimeForQuestion = QuestionSeconds;
  timerIsOn_ = true;
  timerSampleCount_ = 0;
  RecordTimer();
}

void QuizView::RecordTimer() {
  timerSamples_[timerSampleNext_] = {engine::Time::fixedTime(), TimeForQuestion};
  timerSampleNext_ = (timerSampleNext_ + 1) % kTimerSamples;
  timerSampleCount_ = std::min(timerSampleCount_ + 1, kTimerSamples);
}

float QuizView::TimeLeftAt(double gameTime) const {
  if (timerSampleCount_ == 0) return DeltaTime;
  // Step times are sums of float steps and drift from a tap's time by far less
  // than this share of a step: a tap made on a step's end counts that step.
  const double step = engine::Time::fixedDeltaTime();
  const double tolerance = step / 100.0;
  auto sample = [this](std::size_t back) {  // 0: the latest
    return timerSamples_[(timerSampleNext_ + kTimerSamples - 1 - back) % kTimerSamples];
  };
  const TimerSample latest = sample(0);
  if (gameTime + tolerance >= latest.at) {
    // Made after the last step run (the window reads taps before the frame's
    // steps): the steps it is ahead by, at the present speed. Steps already
    // run without the timer (no question on) do not count.
    const double from = std::max(latest.at, engine::Time::fixedTime());
    const double ahead = std::max(0.0, std::floor((gameTime + tolerance - from) / step));
    const double left = latest.timeForQuestion - ahead * step * shared::Statistic::Speed / StandardSpeed;
    return std::max(static_cast<float>(left), 0.0f);
  }
  for (std::size_t back = 1; back < timerSampleCount_; ++back) {
    const TimerSample earlier = sample(back);
    if (gameTime + tolerance >= earlier.at) return std::max(earlier.timeForQuestion, 0.0f);
  }
  return std::max(sample(timerSampleCount_ - 1).timeForQuestion, 0.0f);
}

void QuizView::QuestinIsTrueOn() { QuestionIsOn = true; }

void QuizView::QuestinIsTrueOff() { QuestionIsOn = false; }

void QuizView::CalcTime() {
  TimeForQuestion -= engine::Time::deltaTime() * shared::Statistic::Speed / StandardSpeed;
  DeltaTime = std::max(TimeForQuestion, 0.0f);
  RecordTimer();
  // Repeats every step until the timer stops: no tap can come in late.
  if (DeltaTime <= 0.0f && UIController != nullptr) UIController->AnswerButtonsInteratbleOff();
}

void QuizView::OnAnswerTapped(engine::Button& button) {
  if (QuestionIsOn && timerIsOn_) DeltaTime = TimeLeftAt(engine::Input::eventTime());
  if (IsRightAnswer(AnswerTextOf(button))) {
    CorrectAnswer.Raise(DeltaTime);
    isCorrectAnswer_ = true;
  } else {
    InCorrectAnswer.Raise();
    isCorrectAnswer_ = false;
  }
  timerIsOn_ = false;
  Paint(&button.gameObject(), Orange);
}

bool QuizView::IsRightAnswer(const std::string& text) const {
  // No bank, no question read, or the closing item: nothing counts as right.
  return Quiz != nullptr && !Quiz->currentAnswer.empty() && text == Quiz->currentAnswer;
}

engine::Image* QuizView::ImageOf(const engine::GameObject* object) {
  return object != nullptr ? object->GetComponentInChildren<engine::Image>(true) : nullptr;
}

std::string QuizView::AnswerTextOf(const engine::Button& button) {
  const engine::Text* label = button.gameObject().GetComponentInChildren<engine::Text>(true);
  return label != nullptr ? label->text : std::string();
}

void QuizView::Paint(const engine::GameObject* object, engine::Color color) {
  if (engine::Image* image = ImageOf(object)) image->color = color;
}

}  // namespace quiz
