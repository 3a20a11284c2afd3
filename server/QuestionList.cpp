/*
 * Checks the text of a question list before it is published and gives back the exact text to send
 * out. CheckQuestionList parses the text and gathers the faults, while ValidateQuestionList runs
 * it and throws the first one. The helpers and the checks on a question report by throwing
 * QuestionListError, which the loop over the questions turns into an entry of the result. A fault
 * of the whole text ends the check at once, since there are no questions to look at.
 */
#include "server/QuestionList.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace server {
namespace {

using nlohmann::json;

bool SameKey(const std::string& a, const char* b) {
  const std::string_view bv(b);
  return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Walks every key instead of looking one up, so {"Weight":1,"weight":2} is refused as a repeat.
// The pointer returned leads into `object` and is good only while that lives.
const json* Field(const json& object, const char* key, const std::string& where) {
  const json* found = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!SameKey(it.key(), key)) continue;
    if (found) throw QuestionListError(where + ": \"" + key + "\" appears twice");
    found = &it.value();
  }
  if (!found) throw QuestionListError(where + ": no \"" + key + "\"");
  return found;
}

// True for an empty string too, as all_of holds on an empty range.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::vector<QuestionProblem> CheckQuestionList(std::string_view text, std::size_t* questionCount) {
  std::vector<QuestionProblem> problems;
  if (questionCount) *questionCount = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The JSON reader would skip a second mark too, and the list would go out with one.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    problems.push_back({0, "not valid JSON: a second byte-order mark"});
    return problems;
  }
  json list;
  try {
    list = json::parse(text);
  } catch (const json::exception& e) {  // bad syntax, or a number beyond a double's range
    problems.push_back({0, std::string("not valid JSON: ") + e.what()});
    return problems;
  }
  if (!list.is_array()) {
    problems.push_back({0, "expected a JSON array of questions"});
    return problems;
  }
  if (list.empty()) problems.push_back({0, "the list has no questions"});
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "question " + std::to_string(i + 1);
    // Each question's first fault; the next question is looked at all the same.
    try {
      const json& q = list[i];
      if (!q.is_object()) throw QuestionListError(where + ": expected an object");
      const json* question = Field(q, "TextQuestion", where);
      // The type is tested before get, whose own exception on a wrong type is not a
      // QuestionListError and would escape the catch below.
      if (!question->is_string() || Blank(question->get<std::string>()))
        throw QuestionListError(where + ": \"TextQuestion\" must be a non-empty string");
      const json* answers = Field(q, "Answer", where);
      if (!answers->is_array() || answers->size() != 3)
        throw QuestionListError(where + ": \"Answer\" must hold three answers, the right one first");
      for (const json& a : *answers)
        if (!a.is_string() || Blank(a.get<std::string>()))
          throw QuestionListError(where + ": every answer must be a non-empty string");
      const json* weight = Field(q, "Weight", where);
      // 1.0 is refused, being a float. An unsigned number too big for int64_t turns negative in
      // get and fails the lower bound.
      if (!weight->is_number_integer() || weight->get<int64_t>() < 0 || weight->get<int64_t>() > 2)
        throw QuestionListError(where + ": \"Weight\" must be 0, 1 or 2");
    } catch (const QuestionListError& e) {
      problems.push_back({i + 1, e.what()});
    }
  }
  if (questionCount) *questionCount = list.size();
  return problems;
}

std::string ValidateQuestionList(std::string_view text, std::size_t* questionCount) {
  const auto problems = CheckQuestionList(text, questionCount);
  if (!problems.empty()) throw QuestionListError(problems.front().message);
  // CheckQuestionList took its view by value, so the mark is still on this one.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return std::string(text);
}

}  // namespace server
