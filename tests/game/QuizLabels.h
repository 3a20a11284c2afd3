#pragma once
// What the quiz tests of VictorineTest.cpp and VictorineForRunnerTest.cpp share: three
// questions, the labels a layout gives a quiz, the right and a wrong answer on screen.

#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "quiz/EditorQuiz.h"
#include "quiz/QuestionList.h"

namespace quiztest {

inline std::vector<quiz::QuestionList> ThreeQuestions() {
  return {{"Q1", {"a1", "b1", "c1"}}, {"Q2", {"a2", "b2", "c2"}}, {"Q3", {"a3", "b3", "c3"}}};
}

// The labels of a quiz built the way a layout builds it.
struct Labels {
  engine::Text* question = nullptr;
  std::vector<engine::Text*> answers;
};

inline Labels MakeLabels(engine::GameObject& parent) {
  Labels labels;
  labels.question = &engine::GameObject::Create("qText", parent).AddComponent<engine::Text>();
  for (int i = 0; i < 3; ++i) {
    labels.answers.push_back(
        &engine::GameObject::Create("Answer" + std::to_string(i), parent).AddComponent<engine::Text>());
  }
  return labels;
}

// Gives `quiz` the labels a layout would (under `parent`) and its questions.
inline void GiveLabelsAndQuestions(quiz::EditorQuiz& quiz, engine::GameObject& parent,
                                   std::vector<quiz::QuestionList> questions) {
  const Labels labels = MakeLabels(parent);
  quiz.qText = labels.question;
  quiz.AnswersText = labels.answers;
  quiz.Questions = std::move(questions);
}

// The index of the label that shows the right answer of the question on screen.
inline int RightIndex(const quiz::EditorQuiz& quiz) {
  for (int i = 0; i < static_cast<int>(quiz.AnswersText.size()); ++i) {
    if (quiz.IsRightAnswer(i)) return i;
  }
  return -1;
}
inline int WrongIndex(const quiz::EditorQuiz& quiz) { return (RightIndex(quiz) + 1) % 3; }

}  // namespace quiztest
