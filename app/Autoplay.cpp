/*
 * Plays a given number of runs by looking at the screen every frame and tapping what a player
 * would tap. Frame notices the start of a run, lets HandleQuestion answer, then HandleResult
 * report and leave the result panels; only when no such panel is up does it deal with the menu's
 * panels, one per frame. Pause spaces the menu and result taps at random, while answers have their
 * own due time. Progress restarts the timeout that otherwise ends the session as failed.
 */
#include "app/Autoplay.h"

#include <ostream>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/sdl/UiRenderer.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"

namespace app {
namespace {

// The active scene is searched first, so its component wins over one in the persistent scene;
// nullptr if neither has one.
template <class T>
T* FindInScene() {
  for (engine::Scene* scene :
       {&engine::SceneManager::GetActiveScene(), &engine::SceneManager::persistentScene()}) {
    for (const auto& root : scene->roots()) {
      if (T* found = root->GetComponentInChildren<T>(true)) {
        return found;
      }
    }
  }
  return nullptr;
}

// An inactive or destroyed object closes off everything below it. An object with the right name
// but no usable control does not end the search, so a usable one of the same name further on is
// still found. Parents of the starting object are not checked.
const engine::GameObject* FindUsable(const engine::GameObject& object, std::string_view name) {
  if (!object.activeSelf() || object.isDestroyed()) {
    return nullptr;
  }
  if (object.name == name) {
    if (const auto* control = object.GetComponent<engine::Selectable>();
        control != nullptr && control->IsInteractable()) {
      return &object;
    }
  }
  for (const auto& child : object.children()) {
    if (const engine::GameObject* found = FindUsable(*child, name)) {
      return found;
    }
  }
  return nullptr;
}

std::string Plain(const engine::Text* text) { return text != nullptr ? text->plainText() : std::string(); }

}  // namespace

Autoplayer::Autoplayer(int runs, std::uint32_t seed, std::ostream& out, Tapper tap)
    : runs_(runs), random_(seed ^ 0x5A17u), out_(out), tap_(std::move(tap)) {}

void Autoplayer::Say(const std::string& line) { out_ << line << std::endl; }

void Autoplayer::Fail(const std::string& why) {
  Say("autoplay stopped: " + why);
  failed_ = true;
  finished_ = true;
}

void Autoplayer::Progress() { lastProgressAt_ = engine::Time::time(); }

void Autoplayer::Moment(std::string_view moment) {
  if (onMoment) {
    onMoment(moment);
  }
}

void Autoplayer::Pause(float minSeconds, float maxSeconds) {
  std::uniform_real_distribution<float> pause(minSeconds, maxSeconds);
  nextActionAt_ = engine::Time::time() + pause(random_);
}

bool Autoplayer::FindParts() {
  const void* scene = &engine::SceneManager::GetActiveScene();
  // The parts are kept between frames and looked up again when the active scene changes. A missing
  // or destroyed controller also forces the search, even if the scene's address has stayed the
  // same.
  if (scene != scene_ || ui_ == nullptr || ui_->isDestroyed()) {
    scene_ = scene;
    ui_ = FindInScene<screens::UIController>();
    game_ = FindInScene<game::GameManager>();
    quiz_ = FindInScene<quiz::Quiz>();
    view_ = FindInScene<quiz::QuizView>();
  }
  return ui_ != nullptr && game_ != nullptr && quiz_ != nullptr && view_ != nullptr;
}

bool Autoplayer::Shown(const engine::Animator* panel) const {
  if (panel == nullptr || !panel->gameObject().activeInHierarchy()) {
    return false;
  }
  const engine::AnimatorPose pose = panel->pose();
  // Nearly opaque is enough: a panel fading in counts from alpha 0.95, and one at 0.94 does not
  // yet.
  return pose.visible && pose.alpha >= 0.95f;
}

bool Autoplayer::TapObject(const engine::GameObject& object) {
  const auto* rect = object.GetComponent<engine::RectTransform>();
  return rect != nullptr && tap_(rect->rect().center());
}

bool Autoplayer::TapNamed(const engine::GameObject* within, std::string_view name) {
  const engine::GameObject* found = nullptr;
  // A null `within` means everywhere: the active scene first, then the persistent one.
  if (within != nullptr) {
    found = FindUsable(*within, name);
  } else {
    for (engine::Scene* scene :
         {&engine::SceneManager::GetActiveScene(), &engine::SceneManager::persistentScene()}) {
      for (const auto& root : scene->roots()) {
        found = FindUsable(*root, name);
        if (found != nullptr) break;
      }
      if (found != nullptr) break;
    }
  }
  // Only an accepted tap counts as progress, so a control that keeps refusing taps lets the
  // timeout run on.
  if (found == nullptr || !TapObject(*found)) {
    return false;
  }
  Progress();
  return true;
}

// Answers one question over several frames. The first frame that sees it plans whether to be right
// and how long to think; later frames wait for that time and then tap.
void Autoplayer::HandleQuestion(float now) {
  const engine::Text* question = view_->QuestionText;
  if (question == nullptr || !Shown(ui_->VictorineZone)) {
    return;
  }
  bool usable = false;
  for (const engine::Button* button : view_->AnswerButton) {
    usable = usable || (button != nullptr && button->IsInteractable());
  }
  // No button can be pressed, or an answer is already being judged: planning now would treat the
  // old question as a new one.
  if (!usable || view_->IsCorrectAnswer().has_value()) {
    return;
  }
  const std::string text = question->plainText();
  // A negative answerDue_ means that nothing is planned. It is set after each answer, so a
  // question with the same text as the last is planned afresh.
  if (text != lastQuestion_ || answerDue_ < 0.0f) {
    lastQuestion_ = text;
    questionSeenAt_ = now;
    Say("question: " + text);
    std::bernoulli_distribution right(kRightShare);
    // The first answer of a run is planned right, and from kLongestRun answers on they are planned
    // wrong, which cuts off an endless lucky streak. In between, chance decides with kRightShare.
    answerRight_ = answersThisRun_ == 0 || (answersThisRun_ < kLongestRun && right(random_));
    std::uniform_real_distribution<float> think(1.2f, 3.2f);
    answerDue_ = now + think(random_);
    Progress();
    return;
  }
  if (!sawQuestion_ && now - questionSeenAt_ >= kSettleSeconds) {
    sawQuestion_ = true;
    Moment("question");  // the question settled on screen, before any answer
  }
  if (now < answerDue_) {
    return;
  }
  // The right answer is the one whose label is the bank's answer on screen.
  int rightIndex = -1;
  std::vector<int> wrong;
  // Labels and buttons belong together by index, so the shorter list sets the limit.
  for (std::size_t i = 0; i < view_->Answer.size() && i < view_->AnswerButton.size(); ++i) {
    if (Plain(view_->Answer[i]) == quiz_->currentAnswer && rightIndex < 0) {
      rightIndex = static_cast<int>(i);
    } else {
      wrong.push_back(static_cast<int>(i));
    }
  }
  int pick = rightIndex;
  // Also taken when no label matches the bank's answer. With the right label at 2 of four and a
  // wrong answer planned, `wrong` is {0, 1, 3}; a draw of 2 then picks button 3. If there is no
  // wrong label, the right one is kept.
  if ((!answerRight_ || pick < 0) && !wrong.empty()) {
    std::uniform_int_distribution<std::size_t> any(0, wrong.size() - 1);
    pick = answerRight_ && rightIndex >= 0 ? rightIndex : wrong[any(random_)];
  }
  if (pick < 0) {
    pick = 0;
  }
  engine::Button* button = view_->AnswerButton[static_cast<std::size_t>(pick)];
  if (button != nullptr && TapObject(button->gameObject())) {
    Say("answer: " + Plain(view_->Answer[static_cast<std::size_t>(pick)]) +
        (pick == rightIndex ? " (right)" : " (wrong)"));
    ++answersThisRun_;
    answerDue_ = -1.0f;
    Progress();
  } else {
    answerDue_ = now + 0.3f;  // covered for a moment; try again shortly
  }
}

// Returns true while a result panel is up, which keeps Frame away from the menu's panels. A panel
// first settles, then the run is reported once, and after a pause the panel is left by its button.
bool Autoplayer::HandleResult(float now) {
  const struct {
    const engine::Animator* panel;
    const char* name;
  } panels[] = {// The rate prompt and the winner form come over the result panels.
                {ui_->Ocenka, "Ocenka"},
                {ui_->SendPobeda, "SendPobeda"},
                {ui_->ResultRecordTop10, "ResultRecordTop10"},
                {ui_->ResultRecord, "ResultRecord"},
                {ui_->Result, "Result"}};
  // The first shown entry wins, so the order of the table decides which of several open panels is
  // handled.
  const char* shown = nullptr;
  for (const auto& p : panels) {
    if (Shown(p.panel)) {
      shown = p.name;
      break;
    }
  }
  if (shown == nullptr) {
    resultSeenAt_ = -1.0f;
    resultArmed_ = true;  // the next panel seen is a new run's
    return false;
  }
  if (resultSeenAt_ < 0.0f) {
    resultSeenAt_ = now;
  }
  if (now - resultSeenAt_ < kSettleSeconds) {
    return true;
  }
  // reported_ allows one report per run, and the counts require a started run that is not yet
  // reported. resultArmed_ requires that the panels were gone in between: if run 2 starts while
  // the panel of run 1 is still fading, reported_ is already false again, but the old panel is not
  // taken for the result of run 2.
  if (!reported_ && resultArmed_ && runsStarted_ > runsDone_) {
    reported_ = true;
    resultArmed_ = false;
    inRun_ = false;
    ++runsDone_;
    Say("score: " + std::to_string(game_->GameScore.GetTotalScore()));
    Say(std::string("result: ") + shown);
    Say("place: " + Plain(ui_->YourPlace));
    Say("attempts: " + std::to_string(game::GameManager::Attempts));
    Moment("result");
    Progress();
    Pause(1.0f, 2.0f);
    return true;
  }
  if (now < nextActionAt_) {
    return true;
  }
  const std::string_view panel = shown;
  if (panel == "Ocenka") {
    TapNamed(nullptr, "BadOcenkaButton");
  } else if (panel == "SendPobeda") {
    TapNamed(nullptr, "SendPobedaCloseButton");
  } else if (runsDone_ >= runs_) {
    // The last result panel is left open: with runs_ at 2, the session ends on the second run's
    // panel without going home.
    Say("autoplay: " + std::to_string(runsDone_) + (runsDone_ == 1 ? " run" : " runs") + " played");
    finished_ = true;
  } else if (TapNamed(nullptr, "HomeButton")) {
    // Through the menu: each run starts as a new player's first would.
    answersThisRun_ = 0;
    lastQuestion_.clear();
  }
  Pause(0.8f, 1.5f);
  return true;
}

void Autoplayer::Frame() {
  if (finished_) {
    return;
  }
  const float now = engine::Time::time();
  if (!FindParts()) {
    return;
  }
  if (now - lastProgressAt_ > kGiveUpSeconds) {
    Fail("nothing happened for " + std::to_string(static_cast<int>(kGiveUpSeconds)) + " s");
    return;
  }
  // The game's flag can stay true for many frames; inRun_ makes only the first of them number a
  // new run.
  if (shared::Statistic::isGameStart && !inRun_) {
    inRun_ = true;
    reported_ = false;
    answersThisRun_ = 0;
    ++runsStarted_;
    Say("run " + std::to_string(runsStarted_));
    Progress();
  }
  if (inRun_) {
    HandleQuestion(now);
  }
  if (HandleResult(now)) {
    return;
  }
  // Holds back only what follows. Questions and the result report come earlier, so a pause after a
  // menu tap does not delay them.
  if (now < nextActionAt_) {
    return;
  }
  if (Shown(ui_->WrongVersionApp)) {
    Fail("the server asks for a newer version of the game");
    return;
  }
  if (ui_->Oshibka != nullptr && ui_->Oshibka->activeInHierarchy()) {
    Say("no connection to the rating server; retrying");
    TapNamed(ui_->Oshibka, "RetryButton");
    Pause(2.0f, 3.0f);
    return;
  }
  if (Shown(ui_->LanguagePanel)) {
    TapNamed(nullptr, "LanguageOkButton");
    Pause(0.8f, 1.4f);
    return;
  }
  if (Shown(ui_->PrivetFirst)) {
    TapNamed(nullptr, "PrivetFirstButton");
    Pause(0.8f, 1.4f);
    return;
  }
  if (Shown(ui_->VideoPlayer)) {
    if (ui_->ButtonOfCLoseAdd != nullptr && ui_->ButtonOfCLoseAdd->activeInHierarchy() &&
        TapNamed(nullptr, "ButtonOfCLoseAdd")) {
      Say("reward video watched");
    }
    Pause(0.8f, 1.2f);
    // Waiting counts as progress here, so the length of the video cannot trigger the timeout.
    Progress();
    return;
  }
  if (Shown(ui_->Attempts)) {
    if (TapNamed(nullptr, "WatchAdd")) {
      Say("out of attempts: watching the reward video");
    } else {
      // Without a usable button there is no way to get another attempt, so the session ends as
      // failed.
      Fail("out of attempts, and no reward video left");
    }
    Pause(1.0f, 1.5f);
    return;
  }
  if (!inRun_ && !shared::Statistic::isGameStart && TapNamed(nullptr, "HomeButton")) {
    Pause(0.8f, 1.5f);  // a run's end without its result panel (after the rate prompt): home
    return;
  }
  if (!inRun_ && !shared::Statistic::isGameStart && Shown(ui_->StartBack) && ui_->ZumiIdle != nullptr &&
      ui_->ZumiIdle->activeInHierarchy()) {
    // Compares started runs, not reported ones: with runs_ at 3, a third run that ended without
    // its result panel is not played again.
    if (runsStarted_ >= runs_) {
      finished_ = true;
      return;
    }
    const engine::GameObject* play = nullptr;
    for (const auto& root : engine::SceneManager::GetActiveScene().roots()) {
      play = FindUsable(*root, "PlayButton");
      if (play != nullptr) break;
    }
    if (play == nullptr) {
      return;  // the menu is not ready for a start yet
    }
    // Happens once per session. The tap is left to a later frame, so the moment shows the menu
    // before anything is pressed.
    if (!sawMenu_) {
      sawMenu_ = true;
      Moment("menu");  // the menu ready to play, before the tap
      Pause(0.8f, 1.5f);
      return;
    }
    if (TapObject(*play)) {
      Progress();
      reported_ = false;
    }
    Pause(1.0f, 2.0f);
  }
}

}  // namespace app
