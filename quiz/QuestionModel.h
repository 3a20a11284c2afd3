#pragma once
#include <string>
#include <vector>

namespace quiz {

// One quiz question as the question data gives it.
struct QuestionModel {
  std::string TextQuestion;
  // Element 0 is the right answer; the view shuffles them before showing them.
  std::vector<std::string> Answer = std::vector<std::string>(3);
  // 0 easy, 1 average, 2 hard; any other value is never played.
  int Weight = 0;
};

}  // namespace quiz
