// Panel switches, the flows between the menu and a run with their timed
// routines, the video canvas and the per-frame work.

#include "screens/UIController.h"

#include "analytics/GameEvents.h"
#include "audio/SoundController.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/VideoPlayer.h"
#include "net/HubClient.h"
#include "quiz/Quiz.h"
#include "runner/NewMoveimentPlatform.h"
#include "screens/UIControllerParts.h"
#include "shared/Statistic.h"

namespace screens {

using parts::Fire;
using parts::SetActive;
using parts::SetInteractable;
using shared::Statistic;

namespace {

constexpr std::string_view kFirstLanguageKey = "FirstLanguageInTheGame";

engine::Animator* AnimatorOf(engine::GameObject* object) {
  return object != nullptr ? object->GetComponent<engine::Animator>() : nullptr;
}

}  // namespace

void UIController::FireOn(engine::GameObject* object, std::string_view trigger) {
  Fire(AnimatorOf(object), trigger);
}

int UIController::AttemptsCount() const { return GameManager != nullptr ? GameManager->AttemptsLeft() : 0; }

bool UIController::ConnectionIs(bool connected) const {
  const auto wanted = connected ? net::HubConnectionState::Connected : net::HubConnectionState::Disconnected;
  return GameManager != nullptr && GameManager->ConnectionIs(wanted);
}

// ---- panel switches ----

void UIController::StartBackOn() { Fire(StartBack, "on"); }
void UIController::StartBackOff() { Fire(StartBack, "off"); }

void UIController::MoreButtonOn() {
  if (MoreButtonBool) {
    Fire(StartBack, "ButtonOff");
    MoreButtonBool = false;
  } else {
    Fire(StartBack, "ButtonOn");
    MoreButtonBool = true;
  }
}

void UIController::MoreButtonOff() {
  Fire(StartBack, "ButtonOff");
  MoreButtonBool = false;
}

// A panel of the drawer (info, language) comes in over the menu, the drawer closed.
void UIController::OpenOverMenu(engine::Animator* panel) {
  StartBackOff();
  MoreButtonBool = false;
  Fire(panel, "on");
}

void UIController::CloseToMenu(engine::Animator* panel) {
  Fire(panel, "off");
  StartBackOn();
}

void UIController::InfoButtonOn() { OpenOverMenu(InfoPanel); }
void UIController::InfoButtonOff() { CloseToMenu(InfoPanel); }
void UIController::LanguageButtonOn() { OpenOverMenu(LanguagePanel); }
void UIController::LanguageButtonOff() { CloseToMenu(LanguagePanel); }

void UIController::LanguageOn() { Fire(LanguagePanel, "on"); }

void UIController::LanguageOff() {
  if (engine::Prefs::GetInt(kFirstLanguageKey) == 1) {
    PrivetFirstOn();
    // The greeting comes back after its button was pressed once; a dead
    // button would be the only way out of it.
    SetGreetingButtonInteractable(true);
    engine::Prefs::SetInt(kFirstLanguageKey, 2);
  }
  Fire(LanguagePanel, "off");
}

void UIController::SetGreetingButtonInteractable(bool interactable) {
  if (PrivetFirst == nullptr) {
    return;
  }
  if (auto* button = PrivetFirst->gameObject().GetComponentInChildren<engine::Button>(true)) {
    button->interactable = interactable;
  }
}

void UIController::PrivetFirstOn() {
  Fire(PrivetFirst, "on");
  InteractableCanvasOff();
}

void UIController::PrivetFirstOff() {
  Fire(PrivetFirst, "off");
  if (GameManager != nullptr) {
    GameManager->StartServer();
  }
  InteractableCanvasOn();
}

void UIController::FirstLaunch() {
  PrivetFirstOff();
  Fire(NewStartPanel, "on");
  SetGreetingButtonInteractable(false);  // a second press does nothing
}

void UIController::AttemptsOn() {
  Fire(Attempts, "on");
  InteractableCanvasOff();
  AttempsIs = true;
}

void UIController::AttemptsOff() {
  const bool fromMenu = ZumiIdle != nullptr && ZumiIdle->activeSelf();
  Fire(Attempts, "off");
  InteractableCanvasOn();
  AttempsIs = false;
  if (fromMenu) {
    return;
  }
  // Back in the menu: a reward video taken there starts a run from the menu,
  // not a restart behind it.
  Statistic::InRestartPanel = false;
  BackToMenu.Raise();
  StartBackOn();
  CanvasStartBackOn();
  StartCoroutine(ThreeMSCoolDownToHome());
  SetActive(FirstVoprosTrigger, true);
  StartCoroutine(BackToMenuCorutine());
}

void UIController::VictorineZoneOn() { Fire(VictorineZone, "on"); }
void UIController::VictorineZoneOff() { Fire(VictorineZone, "off"); }
void UIController::TimerOn() { Fire(Timer, "on"); }
void UIController::TimerOff() { Fire(Timer, "off"); }
void UIController::ScoreZoneOn() { Fire(ScoreZone, "on"); }
void UIController::ScoreZoneOff() { Fire(ScoreZone, "off"); }
void UIController::MainCameraOn() { Fire(MainCamera, "Menu"); }
void UIController::MainCameraOff() { Fire(MainCamera, "Start"); }
void UIController::BlockCanvasOn() { Fire(BlockCanvas, "on"); }
void UIController::BlockCanvasOff() { Fire(BlockCanvas, "off"); }
void UIController::PanelForRecconectAttemption() { FireOn(BedaSinternetom, "attention"); }

void UIController::InternetErorr() {
  SetActive(LoadServer, false);
  SetActive(Oshibka, true);
}

void UIController::CanvasWithVideoOn() { Fire(VideoPlayer, "CanvasWithVideoOn"); }

void UIController::PlayVideo() {
  if (SoundController != nullptr) {
    SoundController->VolumeOff();
  }
  if (videoPlayer != nullptr) {
    videoPlayer->frame = 1;
    videoPlayer->Play();
  }
}

void UIController::CanvasWithVideoOff() {
  if (SoundController != nullptr) {
    SoundController->VolumeOn();
  }
  // A video of exactly 25 s counts as watched in full (the canvas always closes).
  const std::string_view message =
      secondsWathced >= FullAdSeconds ? analytics::WatchedFullAd : analytics::WatchedNonFullAd;
  if (videoPlayer != nullptr) {
    videoPlayer->Stop();
  }
  SetActive(ButtonOfCLoseAdd, false);
  Fire(VideoPlayer, "CanvasWithVideoOff");
  secondsWathced = 0.0f;
  buttonOff = false;
  analytics::ReportVideoWatched(message);

  if (Statistic::InRestartPanel) {
    RestartTheGameSecondVersion();
  } else {
    StartTheGame();
  }
}

void UIController::CanvasStartBackOn() { SetInteractable(CanvasStartBack, true); }
void UIController::CanvasStartBackOff() { SetInteractable(CanvasStartBack, false); }
void UIController::CanvasScoreZoneOn() { SetInteractable(CanvasScoreZone, true); }
void UIController::CanvasScoreZoneOff() { SetInteractable(CanvasScoreZone, false); }
void UIController::CanvasVictorineZoneOn() { SetInteractable(CanvasVictorineZone, true); }
void UIController::CanvasVictorineZoneOff() { SetInteractable(CanvasVictorineZone, false); }

void UIController::InteractableCanvasOff() {
  SetInteractable(CanvasStartBack, false);
  SetInteractable(CanvasScoreZone, false);
  SetInteractable(CanvasVictorineZone, false);
}

void UIController::InteractableCanvasOn() {
  SetInteractable(CanvasStartBack, true);
  SetInteractable(CanvasVictorineZone, true);
}

void UIController::AnswerButtonsInteratbleOn() {
  for (engine::Button* b : {FirstAnswerButton, SecondAnswerButton, ThirdAnswerButton}) {
    if (b != nullptr) {
      b->interactable = true;
    }
  }
}

void UIController::AnswerButtonsInteratbleOff() {
  for (engine::Button* b : {FirstAnswerButton, SecondAnswerButton, ThirdAnswerButton}) {
    if (b != nullptr) {
      b->interactable = false;
    }
  }
}

void UIController::ARScene() { engine::SceneManager::LoadScene(1); }
void UIController::LoadRavadevo() { engine::SceneManager::LoadSceneAsync(1); }
void UIController::RestartTheAllGame() { engine::SceneManager::LoadScene(0); }

// ---- flows ----

void UIController::CloseResultPanel() {
  if (ResultRecordTop10Yes) {
    Fire(ResultRecordTop10, "off");
  } else if (NewRecord) {
    Fire(ResultRecord, "off");
  } else {
    Fire(Result, "off");
  }
  ResultRecordTop10Yes = false;
}

void UIController::StartAfterVersionCheck() {
  if (AttemptsCount() <= 0) {
    startPending_ = false;
    StartCoroutine(AttemptsSetOn());
    return;
  }
  startAccepted_ = true;
  StartCoroutine(WaitIdle());
}

bool UIController::BeginStart() {
  if (startPending_) {
    return false;  // a double press, or a press while the version check waits
  }
  if (GameManager != nullptr && !GameManager->AccessGranted()) {
    // The server has not let the player in yet (the connection not even begun
    // in the first frame of a load, the wait still on, or failed): a run now
    // would be covered by the error panel that a failed wait brings up.
    return false;
  }
  startPending_ = true;
  startAccepted_ = false;
  // Nothing else on the menu can be pressed while the start is under way: a
  // panel opened now would cover a run that starts behind it.
  CanvasStartBackOff();
  return true;
}

void UIController::AbandonStart() {
  startPending_ = false;
  CanvasStartBackOn();
}

void UIController::RestartTheGame() { Restart(false); }

void UIController::RestartTheGameSecondVersion() { Restart(true); }

void UIController::Restart(bool afterVideo) {
  if (restartPending_) {
    return;  // a second press before the restart routine ran: one press, one attempt
  }
  if (AttemptsCount() > 0 && ConnectionIs(true)) {
    restartPending_ = true;
    // Nothing on the run-end screens can be pressed until the run is back.
    CanvasScoreZoneOff();
    StartCoroutine(afterVideo ? RestartGameCorutineWithoutScoreZoneOff() : RestartGameCorutine());
    return;
  }
  if (AttemptsCount() > 0 && ConnectionIs(false)) {
    // Back to the menu without a run, the whole way: its backdrop comes back
    // (else nothing of the menu could be tapped) and the next reward video
    // starts from the menu.
    BackToTheMenu();
    return;
  }
  if (AttemptsCount() <= 0) {
    ScoreZoneOff();
    CanvasScoreZoneOff();
    StartCoroutine(AttemptsSetOn());
    CloseResultPanel();
  }
}

void UIController::BackToTheMenu() {
  Statistic::InRestartPanel = false;
  BackToMenu.Raise();
  ScoreZoneOff();
  StartBackOn();
  CanvasScoreZoneOff();
  CanvasStartBackOn();
  StartCoroutine(ThreeMSCoolDownToHome());
  SetActive(FirstVoprosTrigger, true);
  StartCoroutine(BackToMenuCorutine());
  CloseResultPanel();
}

// ---- timed routines ----

engine::Routine UIController::WaitIdle() {
  co_await engine::WaitSeconds{0.5f};
  startPending_ = false;
  startAccepted_ = false;
  SetActive(ZumiIdle, false);
  StartGame.Raise();
  if (Quiz != nullptr) {
    Quiz->ReadQuestions();
  }
  MainCameraOn();
  StartBackOff();
  CanvasStartBackOff();
  StartCoroutine(HideHouse());
}

engine::Routine UIController::HideHouse() {
  co_await engine::WaitSeconds{1.2f};
  SetActive(House, false);
}

engine::Routine UIController::WaitRun() {
  co_await engine::WaitSeconds{0.5f};
  SetActive(House, true);
  SetActive(Spruces, false);
  parts::PlayState(AnimatorOf(RunnerZumi), "Ride");
}

void UIController::BeginRestart() {
  restartPending_ = false;
  // The first-question zone went off when the last run passed it; the
  // restarted run needs it back, or no question comes before the check zone.
  SetActive(FirstVoprosTrigger, true);
  StartCoroutine(WaitRun());
  parts::PlayState(MainCamera, "MainCameraBlaBla");
  RestartGame.Raise();
}

engine::Routine UIController::RestartGameCorutine() {
  co_await engine::WaitSeconds{0.5f};
  BeginRestart();
  ScoreZoneOff();
  CanvasScoreZoneOff();
  CanvasStartBackOn();
  // The run moves once the game controller has spent its attempt.
  CloseResultPanel();
}

engine::Routine UIController::RestartGameCorutineWithoutScoreZoneOff() {
  co_await engine::WaitSeconds{0.5f};
  BeginRestart();
  CanvasStartBackOn();
  // The run moves once the game controller has spent its attempt.
  ResultRecordTop10Yes = false;
}

engine::Routine UIController::BackToMenuCorutine() {
  co_await engine::WaitSeconds{0.5f};
  SetActive(FirstVoprosTrigger, true);
  SetActive(ZumiIdle, true);
  SetActive(House, true);
  parts::PlayState(AnimatorOf(RunnerZumi), "Ride");
  runner::NewMoveimentPlatform* track = GameManager != nullptr ? GameManager->Track() : nullptr;
  if (track != nullptr) {
    track->ResetPosition();
  }
  SetActive(Spruces, false);
}

engine::Routine UIController::ThreeMSCoolDownToHome() {
  co_await engine::WaitSeconds{0.3f};
  parts::PlayState(MainCamera, "ToHomeCamera");
}

engine::Routine UIController::AttemptsSetOn() {
  co_await engine::WaitSeconds{0.6f};
  Fire(Attempts, "on");
  InteractableCanvasOff();
}

// ---- per-frame work ----

void UIController::Update(float deltaTime) {
  if (developerKeys && engine::Input::GetKeyDown(engine::Key::P)) {
    PlayVideo();
  }
  if (videoPlayer != nullptr && videoPlayer->isPlaying()) {
    secondsWathced += deltaTime;
  }
  if (secondsWathced > CloseButtonAfterSeconds && !buttonOff) {
    Fire(Attempts, "off");
    SetActive(ButtonOfCLoseAdd, true);
    buttonOff = true;
  }
}

}  // namespace screens
