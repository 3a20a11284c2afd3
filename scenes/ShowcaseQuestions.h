#pragma once
// The questions typed into the showcase's two quiz screens, in both languages
// (the right answer first, as the quizzes expect).

#include <vector>

#include "quiz/QuestionList.h"

namespace scenes {

struct ShowcaseQuestions {
  // The bird race of the Ravadevo.
  static std::vector<quiz::QuestionList> Race(bool russian);
  // The Ravadevo's quick quiz.
  static std::vector<quiz::QuestionList> Practice(bool russian);
};

}  // namespace scenes
