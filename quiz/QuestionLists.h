#pragma once
// A second record of the same shape as QuestionList. Nothing uses it; it is kept
// so layouts typed against it still read.

#include <string>
#include <vector>

namespace quiz {

struct QuestionLists {
  std::string Question;
  std::vector<std::string> Answer = std::vector<std::string>(3);

  bool operator==(const QuestionLists&) const = default;
};

}  // namespace quiz
