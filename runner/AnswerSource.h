#pragma once
// What the runner needs of the question on screen: the answer it holds when a
// check zone is left, and the colours that tell the player how it went. The quiz
// view is the one source; the runner knows it only through this face, so the
// runner stands below the quiz.

#include <optional>

namespace runner {

class AnswerSource {
 public:
  // Absent: not answered; true: a right tap; false: a wrong tap.
  virtual std::optional<bool> IsCorrectAnswer() const = 0;
  virtual void SetColorGreen() = 0;  // a right answer jumped the obstacle
  virtual void SetColorRed() = 0;    // a wrong answer crashed the run
  virtual void RedText() = 0;        // no answer crashed the run

 protected:
  ~AnswerSource() = default;
};

}  // namespace runner
