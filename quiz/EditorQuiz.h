#pragma once
// The question mechanism the two editor quizzes share (VictorineForRunner and
// Victorine): a random question from the ones not yet retired, its answers dealt
// out in a random order, and the replacement half a second after a tap.
//
// Once every question has been retired the quiz shows a closing line in the
// question label, clears the answer labels and ignores further taps.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "quiz/QuestionList.h"

namespace engine {
class Text;
}

namespace quiz {

class EditorQuiz : public engine::Component {
 public:
  static constexpr float ReplacementSeconds = 0.5f;
  static constexpr std::string_view FinishedRussian = "Вопросы закончились!";
  static constexpr std::string_view FinishedEnglish = "That's all the questions!";

  // Typed into the layout.
  std::vector<QuestionList> Questions;
  std::vector<engine::Text*> AnswersText;  // one label per answer button
  engine::Text* qText = nullptr;

  // The mechanism.
  std::vector<QuestionList> qList;  // the questions not yet retired
  QuestionList crntQ;               // the question on screen
  std::int32_t randQ = 0;           // index of crntQ in qList
  std::int32_t Rele = 0;            // 1 once the quiz has started
  float _countAnswers = 0.0f;       // taps so far
  bool QisOn = false;               // set by every tap

  // Starts the quiz once (called when the component is created).
  void OnClickPlay();
  // Half a second after a tap: retires the entry randQ names, then shows another.
  engine::Routine KostylNomer2534();

  // A question is on screen (false once every question has been retired).
  bool hasQuestion() const { return questionOnScreen; }

  // Whether answer label `index` shows the right answer of the question on screen;
  // false for a missing label or with no question on screen.
  bool IsRightAnswer(int index) const;

 protected:
  // Shows a random question of qList, or the closing line when none is left.
  void _questionGenerate();
  // A tap can be handled: a question is on screen and the label exists.
  bool CanTake(int index) const;

 private:
  bool questionOnScreen = false;
};

}  // namespace quiz
