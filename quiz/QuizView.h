#pragma once
// The quiz on the run screen: the question, three answer buttons and the time
// bar. It judges a tap against the question bank's right answer, tells the game
// controller how it went, and colours the buttons when the runner reaches the
// question's check zone.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "runner/AnswerButtons.h"
#include "runner/AnswerSource.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace engine

namespace quiz {

class Quiz;

class QuizView : public engine::Component, public runner::AnswerSource {
 public:
  static constexpr float QuestionSeconds = 14.0f;  // at standard speed
  static constexpr float SliderScale = 100.0f;     // bar value per second left
  static constexpr float SliderMax = QuestionSeconds * SliderScale;
  static constexpr float StandardSpeed = 3.0f;  // the timer runs at speed / 3

  static constexpr engine::Color Red = engine::Color::FromBytes(175, 0, 0, 255);
  static constexpr engine::Color Orange = engine::Color::FromBytes(255, 105, 0, 255);
  static constexpr engine::Color Green = engine::Color::FromBytes(3, 175, 3, 255);
  static constexpr engine::Color Standart = engine::Color::FromBytes(0, 0, 0, 200);

  engine::Text* QuestionText = nullptr;
  std::vector<engine::Text*> Answer;              // one label inside each answer button
  std::vector<engine::Button*> AnswerButton;      // three in the layout
  runner::AnswerButtons* UIController = nullptr;  // the screen controller
  quiz::Quiz* Quiz = nullptr;                     // the game controller hands it over
  engine::Animator* VictorineZone = nullptr;
  float TimeForQuestion = QuestionSeconds;  // seconds left at standard speed; may go below 0
  float DeltaTime = 0.0f;                   // TimeForQuestion, never below 0
  bool QuestionIsOn = false;
  engine::Event<float> CorrectAnswer;       // a right tap, with DeltaTime
  engine::Event<> InCorrectAnswer;          // a wrong tap, or the app paused during a run
  engine::GameObject* TextTable = nullptr;  // the panel behind the question
  engine::Slider* Timer = nullptr;

  // Absent: not answered; true: a right tap; false: a wrong tap.
  std::optional<bool> IsCorrectAnswer() const override { return isCorrectAnswer_; }
  bool TimerisOn() const { return timerIsOn_; }

  // Creation: bar maximum, the bank's QuestionChanged, 14 s, the first read of
  // the bank, a click handler on every answer button.
  // The bank and the buttons end with the scene, as the view does, so the
  // subscriptions are never taken back.
  void Awake() override;
  // The timer step, while a question runs: in the engine's fixed steps, as
  // the track moves, so a question gets the same time at any frame rate and a
  // long frame counts only the time since the question came.
  void FixedUpdate() override;
  // The bar, while a question runs.
  void Update(float deltaTime) override;
  void OnApplicationPause(bool paused) override;

  void SetSliderMaxValue();
  void SetSliderValue();
  void ResetSliderValue();
  void AnimationOn();
  // Back to "not answered" (whatever the name says).
  void IsCorrectAnswerFalse();
  void Quiz_QuestionChanged();
  void ResetColors();
  void SetColorGreen() override;
  void SetColorRed() override;
  void RedText() override;
  void ResetTime();
  void QuestinIsTrueOn();
  void QuestinIsTrueOff();
  void CalcTime();
  float SendScore() const { return DeltaTime; }
  void SetQuiz(const std::string& questionText, const std::vector<std::string>& answer);
  // Shuffles the texts of the labels: every label swaps with one drawn from all of them.
  void Shuffle(std::vector<engine::Text*>& answer);

  // What a tap on that button does (the buttons' click handlers call it).
  void OnAnswerTapped(engine::Button& button);

  // The image a colour goes to: the first one on the object or among its children.
  static engine::Image* ImageOf(const engine::GameObject* object);
  // The answer text of a button: its first label, or empty.
  static std::string AnswerTextOf(const engine::Button& button);

 private:
  // The bank's right answer; empty means none of the answers is right.
  bool IsRightAnswer(const std::string& text) const;
  static void Paint(const engine::GameObject* object, engine::Color color);

  // The timer after each of its last fixed steps, so that a tap counts the
  // time left at the step it was made in, not at the frame it was read in.
  struct TimerSample {
    double at = 0;  // game time at the end of the step
    float timeForQuestion = 0;
  };
  static constexpr std::size_t kTimerSamples = 64;  // more than the steps of the longest frame
  void RecordTimer();
  float TimeLeftAt(double gameTime) const;
  std::array<TimerSample, kTimerSamples> timerSamples_{};
  std::size_t timerSampleCount_ = 0;
  std::size_t timerSampleNext_ = 0;
  std::optional<bool> isCorrectAnswer_;
  bool timerIsOn_ = true;
};

}  // namespace quiz
