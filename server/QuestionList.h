#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct QuestionListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Checks a question list before it is published: a non-empty JSON array of objects with
// "TextQuestion" (non-empty string), "Answer" (three non-empty strings, the right one first)
// and "Weight" (0 easy, 1 average, 2 hard). Keys are matched without regard to case, as the
// game reads them. Returns the text without a leading byte-order mark; throws
// QuestionListError naming the first question at fault.
std::string ValidateQuestionList(std::string_view text, std::size_t* questionCount = nullptr);

// Every fault of a list, for the operator to mend before publishing: `question` is 1-based, 0
// for the list as a whole (not JSON, not an array, empty). The same rules as above; an empty
// result means the list would be published.
struct QuestionProblem {
  std::size_t question = 0;
  std::string message;
};
std::vector<QuestionProblem> CheckQuestionList(std::string_view text, std::size_t* questionCount = nullptr);

}  // namespace server
