/*
 * Loads the question set, sorts it by weight and serves it one question at a time. ReadQuestions
 * tries the stored Russian list when that language is chosen and otherwise, or on failure, the
 * built-in English one; both go through ParseQuestions and OrderByWeight, which rebuilds the
 * groups and the playing order. NextQuestion then moves the index and raises QuestionChanged, and
 * GetQuestionData reads the question at that index and records its right answer in currentAnswer.
 */
#include "quiz/Quiz.h"

#include "analytics/AnalyticsSink.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "wire/PayloadCipher.h"
#include "shared/BuildSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quiz {
namespace {

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative char values,
  // which UTF-8 bytes can produce.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Accepts whole numbers in either notation: 2 and 2.0 both give 2, while 1.5 or a string throws.
int ReadWeight(const nlohmann::json& value) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    const auto weight = value.get<long long>();
    // Out of the int range it is no playable weight either way.
    if (weight < INT32_MIN || weight > INT32_MAX) return -1;
    return static_cast<int>(weight);
  }
  if (value.is_number_float()) {
    const double weight = value.get<double>();
    // The magnitude test keeps the cast to int within range, since converting an oversized double
    // is undefined.
    if (std::trunc(weight) == weight && std::fabs(weight) < 2147483647.0) {
      return static_cast<int>(weight);
    }
  }
  throw QuestionFormatError("\"Weight\" must be a whole number");
}

QuestionModel ReadQuestion(const nlohmann::json& item) {
  if (!item.is_object()) throw QuestionFormatError("every question must be a JSON object");
  QuestionModel question;
  for (const auto& [key, value] : item.items()) {
    const std::string name = Lowercase(key);
    if (name == "textquestion") {
      // A null is treated like a missing member, so the model's default stays.
      if (value.is_null()) continue;
      if (!value.is_string()) throw QuestionFormatError("\"TextQuestion\" must be a string");
      question.TextQuestion = value.get<std::string>();
    } else if (name == "answer") {
      if (value.is_null()) continue;
      if (!value.is_array()) throw QuestionFormatError("\"Answer\" must be an array of strings");
      // Removes the model's three default empty strings, so the result has exactly as many answers
      // as the array.
      question.Answer.clear();
      for (const auto& answer : value) {
        // A null answer becomes an empty string rather than being skipped, which keeps the
        // positions of the others; element 0 must remain the right one.
        if (answer.is_null()) {
          question.Answer.emplace_back();
        } else if (answer.is_string()) {
          question.Answer.push_back(answer.get<std::string>());
        } else {
          throw QuestionFormatError("\"Answer\" must be an array of strings");
        }
      }
    } else if (name == "weight") {
      if (value.is_null()) continue;
      question.Weight = ReadWeight(value);
    }
  }
  return question;
}

}  // namespace

std::vector<QuestionModel> Quiz::ParseQuestions(std::string_view json) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception& error) {  // bad syntax, or a number out of range
    throw QuestionFormatError(std::string("question data is not valid JSON: ") + error.what());
  }
  if (!root.is_array()) throw QuestionFormatError("question data must be a JSON array");
  std::vector<QuestionModel> list;
  list.reserve(root.size());
  std::size_t dropped = 0;
  for (const auto& item : root) {
    // One malformed item throws and rejects the whole list, whereas an item with an empty answer
    // array is merely left out.
    QuestionModel question = ReadQuestion(item);
    if (question.Answer.empty()) {
      ++dropped;  // nothing to show and no right answer to judge against
      continue;
    }
    list.push_back(std::move(question));
  }
  if (dropped > 0) {
    engine::Log::Warning("Questions without answers left out: " + std::to_string(dropped));
  }
  return list;
}

std::string Quiz::DecryptString(std::string_view key, std::string_view cipherText) {
  return wire::DecryptString(key, cipherText);
}

void Quiz::ReadQuestions() {
  if (engine::Prefs::GetString("Language") == "ru_RU" && TryReadRussian()) return;
  TryReadEnglish();
}

bool Quiz::TryReadRussian() {
  const std::string stored = engine::Prefs::GetString("Questions");
  if (stored.empty()) {
    engine::Log::Warning("No Russian questions downloaded yet; playing the English set");
    return false;
  }
  try {
    const std::string key = shared::BuildSettings::Current().payloadKey;
    // Decryption and parsing finish before OrderByWeight clears anything, so a failure in either
    // leaves the previous groups untouched for the English fallback.
    OrderByWeight(ParseQuestions(DecryptString(key, stored)));
    return true;
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Stored Russian questions unreadable (") + error.what() +
                         "); playing the English set");
    return false;
  }
}

bool Quiz::TryReadEnglish() {
  const std::optional<std::string> text = engine::Resources::LoadText(kEnglishResource);
  if (!text) {
    engine::Log::Error("Built-in question set missing: " + std::string(kEnglishResource));
    return false;
  }
  try {
    OrderByWeight(ParseQuestions(*text));
    return true;
  } catch (const QuestionFormatError& error) {
    engine::Log::Error(std::string("Built-in question set unreadable: ") + error.what());
    return false;
  }
}

// Replaces all three groups, then shuffles within each, so difficulty still rises through the run.
void Quiz::OrderByWeight(const std::vector<QuestionModel>& allQuestions) {
  simpleQuestions.clear();
  averageQuestions.clear();
  hardQuestions.clear();
  for (const QuestionModel& question : allQuestions) {
    switch (question.Weight) {
      case 0:
        simpleQuestions.push_back(question);
        break;
      case 1:
        averageQuestions.push_back(question);
        break;
      case 2:
        hardQuestions.push_back(question);
        break;
      default:
        break;  // never played
    }
  }
  ShuffleAllQuestions();
}

void Quiz::Shuffle(std::vector<QuestionModel>& model) {
  // The partner is drawn from the whole list at every step.
  const int count = static_cast<int>(model.size());
  for (int i = 0; i < count; ++i) {
    // The partner may be i itself, in which case nothing moves.
    const int j = engine::Random::Range(0, count);
    if (i != j) std::swap(model[static_cast<std::size_t>(i)], model[static_cast<std::size_t>(j)]);
  }
}

void Quiz::ShuffleAllQuestions() {
  Shuffle(simpleQuestions);
  Shuffle(averageQuestions);
  Shuffle(hardQuestions);
  RebuildPlayingOrder();
}

// Copies the groups into one list, so a change to a group reaches questions only after another
// rebuild.
void Quiz::RebuildPlayingOrder() {
  std::vector<QuestionModel> order;
  order.reserve(simpleQuestions.size() + averageQuestions.size() + hardQuestions.size());
  order.insert(order.end(), simpleQuestions.begin(), simpleQuestions.end());
  order.insert(order.end(), averageQuestions.begin(), averageQuestions.end());
  order.insert(order.end(), hardQuestions.begin(), hardQuestions.end());
  questions = std::move(order);
}

void Quiz::ResetQuiz() {
  // One before the first question: the next NextQuestion lands on index 0. No event is raised
  // here.
  currentQuestion = -1;
  Coefficient = kStartCoefficient;
  ShuffleAllQuestions();
}

void Quiz::NextQuestion() {
  // The step comes before the question is shown, so after a reset the first question is played at
  // about 4.9, not 5. At 1 or below it stops falling.
  if (Coefficient > 1.0f) Coefficient += -0.1f;
  ++currentQuestion;
  // The new index equals the number of questions already passed: moving to index 1 reports 1, and
  // the first question reports nothing.
  if (currentQuestion >= 1) {
    const std::string name = "Answered the " + std::to_string(currentQuestion) + " question";
    analytics::AnalyticsSinks::LogEvent(analytics::Service::Social, name);
    analytics::AnalyticsSinks::ReportNow(name);
  }
  // Raised last, so a subscriber that calls GetQuestionData sees the new index and coefficient.
  QuestionChanged.Raise();
}

std::pair<std::string, std::vector<std::string>> Quiz::GetQuestionData() {
  const int count = static_cast<int>(questions.size());
  if (currentQuestion >= 0 && currentQuestion < count) {
    const QuestionModel& question = questions[static_cast<std::size_t>(currentQuestion)];
    // Relies on ParseQuestions having dropped questions with no answers; front() on an empty list
    // is undefined.
    currentAnswer = question.Answer.front();
    return {question.TextQuestion, question.Answer};
  }
  // Cleared for both cases below, so no earlier right answer stays valid.
  currentAnswer.clear();
  if (currentQuestion < 0) {
    // Asked before the first question point: nothing to show yet.
    return {std::string(), std::vector<std::string>(3)};
  }
  // Only the first position past the end is reported: with 10 questions, index 10 reports and 11
  // does not, though both show the closing item.
  if (currentQuestion == count) {
    analytics::AnalyticsSinks::ReportNow("The man answered all the questions");
  }
  const std::string answer(kClosingAnswer);
  return {std::string(kClosingQuestion), {answer, answer, answer}};
}

}  // namespace quiz
