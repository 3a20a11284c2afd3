#pragma once
// A small hand-made quiz screen for unit tests of the quiz view and the runner:
// the bank, the view with three answer buttons (an image and a label each), the
// question panel, the time bar, and a screen controller that switches the buttons.

#include <array>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Lifecycle.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "screens/UIController.h"

namespace testsupport {

struct QuizRig {
  quiz::Quiz* quiz = nullptr;
  quiz::QuizView* view = nullptr;
  screens::UIController* ui = nullptr;
  std::array<engine::Button*, 3> buttons{};
  std::array<engine::Text*, 3> labels{};
  engine::Image* panel = nullptr;
  engine::Slider* slider = nullptr;

  // Call with an AwakeBatch open, or let Build open one.
  static QuizRig Build() {
    engine::AwakeBatch batch;
    QuizRig rig;
    rig.quiz = &engine::GameObject::Create("Quiz").AddComponent<quiz::Quiz>();
    rig.ui = &engine::GameObject::Create("UIController").AddComponent<screens::UIController>();
    auto& viewObject = engine::GameObject::Create("QuizView");
    rig.view = &viewObject.AddComponent<quiz::QuizView>();
    rig.view->Quiz = rig.quiz;
    rig.view->UIController = rig.ui;
    for (std::size_t i = 0; i < 3; ++i) {
      auto& button = engine::GameObject::Create("Answer" + std::to_string(i + 1), viewObject);
      button.AddComponent<engine::Image>();
      rig.buttons[i] = &button.AddComponent<engine::Button>();
      rig.labels[i] = &engine::GameObject::Create("Label", button).AddComponent<engine::Text>();
      rig.view->AnswerButton.push_back(rig.buttons[i]);
      rig.view->Answer.push_back(rig.labels[i]);
    }
    rig.ui->FirstAnswerButton = rig.buttons[0];
    rig.ui->SecondAnswerButton = rig.buttons[1];
    rig.ui->ThirdAnswerButton = rig.buttons[2];
    auto& table = engine::GameObject::Create("TextTable", viewObject);
    rig.panel = &engine::GameObject::Create("Back", table).AddComponent<engine::Image>();
    rig.view->TextTable = &table;
    rig.view->QuestionText = &engine::GameObject::Create("Question", table).AddComponent<engine::Text>();
    rig.slider = &engine::GameObject::Create("Timer", viewObject).AddComponent<engine::Slider>();
    rig.view->Timer = rig.slider;
    return rig;
  }

  // Makes `answers` (element 0 right) the only question and shows it, as a
  // question point does.
  void Show(const std::string& text, std::vector<std::string> answers) const {
    quiz::QuestionModel question;
    question.TextQuestion = text;
    question.Answer = std::move(answers);
    quiz->OrderByWeight({question});
    quiz->SetCurrentQuestion(-1);
    view->ResetColors();
    view->IsCorrectAnswerFalse();
    view->ResetTime();
    view->ResetSliderValue();
    quiz->NextQuestion();
    view->QuestinIsTrueOn();
  }

  // The button whose label shows `text` (labels are shuffled).
  engine::Button& ButtonShowing(const std::string& text) const {
    for (std::size_t i = 0; i < 3; ++i) {
      if (labels[i]->text == text) return *buttons[i];
    }
    return *buttons[0];
  }
  engine::Color ColorOf(const engine::Button& button) const {
    return button.gameObject().GetComponent<engine::Image>()->color;
  }
  bool AnyButtonInteractable() const {
    for (const engine::Button* b : buttons) {
      if (b->interactable) return true;
    }
    return false;
  }
};

}  // namespace testsupport
