/*
 * Runs a quiz in which questions are drawn at random from a working list and removed after a tap.
 * OnClickPlay fills the list and shows the first question; KostylNomer2534 later removes the entry
 * at randQ and draws again, until the empty list brings up the closing line.
 */
#include "quiz/EditorQuiz.h"

#include "engine/Random.h"
#include "engine/Text.h"
#include "shared/Statistic.h"

namespace quiz {

void EditorQuiz::OnClickPlay() {
  if (Rele != 0) {
    return;
  }
  Rele = 1;
  // Works on a copy, so retiring questions leaves Questions intact.
  qList = Questions;
  _questionGenerate();
}

void EditorQuiz::_questionGenerate() {
  if (qList.empty()) {
    questionOnScreen = false;
    crntQ = QuestionList{};
    if (qText != nullptr) {
      qText->text = shared::Statistic::Russian ? FinishedRussian : FinishedEnglish;
    }
    for (engine::Text* label : AnswersText) {
      if (label != nullptr) {
        label->text.clear();
      }
    }
    return;
  }
  randQ = engine::Random::Range(0, static_cast<int>(qList.size()));
  crntQ = qList[static_cast<std::size_t>(randQ)];
  questionOnScreen = true;
  if (qText != nullptr) {
    qText->text = crntQ.Question;
  }
  // Deal the answers out without repeats: label i takes a random one of those left.
  std::vector<std::string> left = crntQ.Answer;
  // Draws for every answer, even without a label; pass i chooses among size minus i entries, so
  // the range is never empty.
  for (std::size_t i = 0; i < crntQ.Answer.size(); ++i) {
    const auto k = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(left.size())));
    if (i < AnswersText.size() && AnswersText[i] != nullptr) {
      AnswersText[i]->text = left[k];
    }
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

engine::Routine EditorQuiz::KostylNomer2534() {
  co_await engine::WaitSeconds{ReplacementSeconds};
  // The bounds test skips the erase once qList is empty.
  if (randQ >= 0 && static_cast<std::size_t>(randQ) < qList.size()) {
    qList.erase(qList.begin() + randQ);
  }
  _questionGenerate();
}

bool EditorQuiz::CanTake(int index) const {
  return questionOnScreen && index >= 0 && static_cast<std::size_t>(index) < AnswersText.size() &&
         AnswersText[static_cast<std::size_t>(index)] != nullptr;
}

// Compares text, so a label repeating the right answer's wording also counts.
bool EditorQuiz::IsRightAnswer(int index) const {
  return CanTake(index) && !crntQ.Answer.empty() &&
         AnswersText[static_cast<std::size_t>(index)]->text == crntQ.Answer.front();
}

}  // namespace quiz
