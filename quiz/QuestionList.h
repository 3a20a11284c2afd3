#pragma once
// One question typed into a quiz's layout (the two editor quizzes, not the question bank).

#include <string>
#include <vector>

namespace quiz {

struct QuestionList {
  std::string Question;
  // Element 0 is the right answer; the quiz deals them out in a random order.
  std::vector<std::string> Answer = std::vector<std::string>(3);

  bool operator==(const QuestionList&) const = default;
};

}  // namespace quiz
