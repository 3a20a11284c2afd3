/*
 * Turns the tag of a zone the runner has left into game events, animation and screen feedback.
 * OnTriggerExit passes the tag to LeftZone, which opens a question or sends a check zone to
 * RightAnswerAt or CrashAt. Both of these switch the random numbers off first and lock the answer
 * buttons, which the next question zone unlocks. The events are class-level, so listeners need no
 * pointer to the runner.
 */
#include "runner/Run.h"

#include "audio/SoundController.h"
#include "engine/Animator.h"
#include "engine/ClassLevelState.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "shared/Statistic.h"

namespace runner {

engine::Event<> Run::SoundOfDeath;
engine::Event<> Run::Death;
engine::Event<> Run::NewVopros;
engine::Event<float> Run::CheckArrived;
engine::Event<> Run::ProvR;
engine::Event<> Run::ProvL;

namespace {
const engine::ClassLevelState::Registration kRunFreshLaunch{&Run::ResetClassState};
}

void Run::ResetClassState() {
  SoundOfDeath.Clear();
  Death.Clear();
  NewVopros.Clear();
  CheckArrived.Clear();
  ProvR.Clear();
  ProvL.Clear();
}

void Run::Start() {
  capsule_ = GetComponent<engine::CapsuleCollider>();
  Animator = GetComponent<engine::Animator>();
  body_ = GetComponent<engine::Rigidbody>();
  FirstVopros = engine::GameObject::FindWithTag(TagFirstVopros);
}

void Run::OnTriggerExit(engine::Collider& zone) { LeftZone(zone.gameObject().tag); }

void Run::LeftZone(std::string_view tag) {
  // Each rule tests the tag itself and reads the answer afresh; what a rule
  // calls never changes the answer, so at a check zone exactly one acts.
  const bool check = tag == TagProvR || tag == TagProvL;
  // Without a quiz view the answer counts as missing, so a check zone crashes the run. An empty
  // optional equals neither true nor false, which keeps the three outcomes apart.
  auto answer = [this] { return QuizView != nullptr ? QuizView->IsCorrectAnswer() : std::optional<bool>{}; };

  if (tag == TagProvR && answer() == true) {
    RightAnswerAt(true);
  }
  if (tag == TagProvL && answer() == true) {
    RightAnswerAt(false);
  }
  if (check && answer() == false) {
    CrashAt(true);
  }
  if (check && !answer().has_value()) {
    CrashAt(false);
  }
  if (tag == TagNewVopros) {
    NewVopros.Raise();
    if (UIController != nullptr) UIController->AnswerButtonsInteratbleOn();
  }
  if (tag == TagFirstVopros) {
    if (UIController != nullptr) UIController->AnswerButtonsInteratbleOn();
    NewVopros.Raise();
    // The zone is switched off so that it cannot announce the first question again when the track
    // brings it round.
    if (FirstVopros != nullptr) FirstVopros->SetActive(false);
  }
}

// Leaving a "ProvR" zone with a right answer raises ProvR, then CheckArrived with 3.0, and then
// plays "ObstacleR"; "ProvL" takes the same path with ProvL and "OBSTACLELEFT".
void Run::RightAnswerAt(bool rightHand) {
  RandomNumbersOff();
  (rightHand ? ProvR : ProvL).Raise();
  CheckArrived.Raise(CheckArrivedSpeed);
  if (rightHand) {
    JumpR();
  } else {
    JumpL();
  }
  if (QuizView != nullptr) QuizView->SetColorGreen();
  if (SoundController != nullptr) SoundController->SoundOfCorrectAnswer();
  if (UIController != nullptr) UIController->AnswerButtonsInteratbleOff();
}

// Wrong and missing answers crash alike and differ in feedback: a wrong one gets the red colour
// and its sound, a missing one only RedText.
void Run::CrashAt(bool answeredWrong) {
  RandomNumbersOff();
  NotTrueAnswer();
  if (answeredWrong) {
    if (QuizView != nullptr) QuizView->SetColorRed();
    if (SoundController != nullptr) SoundController->SoundOfInCorrectAnswer();
  } else if (QuizView != nullptr) {
    QuizView->RedText();
  }
  // Started after NotTrueAnswer, so the Death handlers, among them an enabled SpeedController's
  // stop, have run before the tiles go home.
  StartCoroutine(BadFinish());
  if (UIController != nullptr) UIController->AnswerButtonsInteratbleOff();
  // With no answer the game controller's run end clears the flag.
  if (answeredWrong) shared::Statistic::isGameStart = false;
}

void Run::NotTrueAnswer() {
  SoundOfDeath.Raise();
  Death.Raise();
  PlayState(StateBadFinish);
}

void Run::JumpR() { PlayState(StateObstacleR); }

void Run::JumpL() { PlayState(StateObstacleLeft); }

void Run::RandomNumbersOff() { shared::Statistic::RandomNumbersOn = false; }

void Run::RandomNumbersOn() { shared::Statistic::RandomNumbersOn = true; }

// A tile is skipped when it or its home transform is null; the other is still moved.
engine::Routine Run::BadFinish() {
  if (Tile1 != nullptr && Tile1Transform != nullptr)
    Tile1->transform().SetPosition(Tile1Transform->position());
  co_await engine::NextFrame{};
  if (Tile2 != nullptr && Tile2Transform != nullptr)
    Tile2->transform().SetPosition(Tile2Transform->position());
}

// Without an Animator the run's rules still work, just without animation.
void Run::PlayState(std::string_view state) {
  if (Animator != nullptr) Animator->Play(state);
}

}  // namespace runner
