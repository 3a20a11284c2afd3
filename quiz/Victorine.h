#pragma once
// The two-bird race quiz: every right answer boosts the second bird for three
// seconds, a question that follows an answer is skipped after seven seconds
// unanswered, and when the second bird reaches the finish the quiz panel closes and
// the result panel shows the race score, time x (right taps / all taps).
//
// A race that ends before the first tap scores 0 (no taps, no right answers).

#include <string>

#include "quiz/EditorQuiz.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace quiz {

class Victorine : public EditorQuiz {
 public:
  static constexpr float BoostSeconds = 3.0f;
  static constexpr float SkipAfterSeconds = 7.0f;
  static constexpr float BoostedVelocity = 0.5f;
  static constexpr float NormalVelocity = 0.25f;

  // The race's game object. A right answer used to send it a "setSpeed" message that
  // named no operation; nothing is sent.
  engine::GameObject* GameManager = nullptr;
  engine::Transform* endPosition = nullptr;  // the finish point
  engine::GameObject* victorinePanel = nullptr;
  engine::GameObject* ratingPanel = nullptr;
  engine::GameObject* AnswersTable = nullptr;
  engine::GameObject* Bird2 = nullptr;  // the second bird, whose arrival ends the race
  engine::Text* ratingScore = nullptr;

  float time = 0.0f;
  float _ratingScore = 0.0f;
  float _trueAnswers = 0.0f;
  bool lampochka = false;  // the race is over; the score is frozen
  bool BuffOn = false;
  float timeForBuff = 0.0f;
  float timeForNextQ = 0.0f;

  void AnswersButtons(int index);

  // The race score as the result panel shows it: shortest decimal form.
  static std::string ScoreText(float score);
  // time x (right / all), 0 while nothing has been tapped.
  static float RaceScore(float time, float trueAnswers, float countAnswers);

  void Awake() override;
  void Update(float deltaTime) override;
};

}  // namespace quiz
