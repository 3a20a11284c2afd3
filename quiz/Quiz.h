#pragma once
// The question bank: the questions of the current language in playing order
// (easy, then average, then hard, each group shuffled), one at a time, with the
// score coefficient that makes early questions worth more.

#include "engine/Component.h"
#include "engine/Event.h"
#include "quiz/QuestionModel.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quiz {

struct QuestionFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Quiz : public engine::Component {
 public:
  static constexpr std::string_view kEnglishResource = "Questions/Questions_v2 ENG";
  static constexpr std::string_view kClosingQuestion = "Поздравляю, вы ответили на все вопросы";
  static constexpr std::string_view kClosingAnswer = "Хочу пиццу";
  static constexpr float kStartCoefficient = 5.0f;

  std::vector<QuestionModel> questions;  // the playing order
  std::string currentAnswer;             // right answer on screen; empty for the closing item
  float Coefficient = kStartCoefficient;
  std::vector<QuestionModel> simpleQuestions;
  std::vector<QuestionModel> averageQuestions;
  std::vector<QuestionModel> hardQuestions;
  engine::Event<> QuestionChanged;

  int CurrentQuestion() const { return currentQuestion; }
  void SetCurrentQuestion(int value) { currentQuestion = value; }

  // Reads the set of the language in the preference "Language" and rebuilds the
  // groups and the playing order; keeps the position and the coefficient.
  void ReadQuestions();
  // Back to before the first question, coefficient 5, groups reshuffled.
  void ResetQuiz();
  // Steps the coefficient, moves on one question, reports it and raises QuestionChanged.
  void NextQuestion();
  // The question on screen (text, answers in data order), or the closing item
  // once every question has been shown. Sets currentAnswer.
  std::pair<std::string, std::vector<std::string>> GetQuestionData();

  void Shuffle(std::vector<QuestionModel>& model);
  void ShuffleAllQuestions();
  void OrderByWeight(const std::vector<QuestionModel>& allQuestions);

  // The payload cipher's decryption, as the bank uses it for the stored Russian set.
  static std::string DecryptString(std::string_view key, std::string_view cipherText);
  // A JSON array of questions; keys matched in any letter case, unknown keys ignored.
  // Questions without any answer are dropped. Throws QuestionFormatError.
  static std::vector<QuestionModel> ParseQuestions(std::string_view json);

 private:
  void RebuildPlayingOrder();
  bool TryReadRussian();
  bool TryReadEnglish();

  int currentQuestion = -1;
};

}  // namespace quiz
