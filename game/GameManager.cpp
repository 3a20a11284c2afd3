// The controller's wiring, start-up, event handlers, the start, restart and
// back-to-menu flows and the per-frame work.

#include "game/GameManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "analytics/FacebookManager.h"
#include "audio/SoundController.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/ClassLevelState.h"
#include "engine/Dispatcher.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RepeatingTimer.h"
#include "engine/Text.h"
#include "game/GameManagerSteps.h"
#include "wire/PayloadCipher.h"
#include "localisation/LangSystem.h"
#include "net/HubClient.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/Run.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"
#include "shared/Statistic.h"

namespace game {

using engine::Prefs;
using shared::Statistic;

GameManager::GameManager() : alive_(std::make_shared<bool>(true)) {
  const shared::BuildSettings settings = shared::BuildSettings::Current();
  key = settings.payloadKey;
  url = settings.hubUrl;
}

GameManager::~GameManager() {
  // A controller destroyed without its OnDestroy (a bare test object) still
  // must not leave a timer thread or handlers behind.
  *alive_ = false;
  temp7.reset();
  UnsubscribeClassEvents();
}

std::int32_t GameManager::Attempts = 0;
std::int32_t GameManager::AttemptsAdds = 0;
std::int32_t GameManager::MaxAttemptsAdds = 0;

namespace {
const engine::ClassLevelState::Registration kGameManagerFreshLaunch{&GameManager::ResetClassState};
}

void GameManager::ResetClassState() {
  Attempts = 0;
  AttemptsAdds = 0;
  MaxAttemptsAdds = 0;
}

// ---- engine hooks ----

void GameManager::Awake() {
  Prefs::SetInt(kVersionOfAppKey, kAppVersion);
  // Every load of this scene begins in the menu: a run left for another scene
  // (or cut off by the load) must not set this scene's track moving.
  Statistic::isGameStart = false;
  Statistic::InRestartPanel = false;

  if (!subscribed_) {
    subscribed_ = true;
    runnerSubscriptions_ = {
        runner::Run::SubscribeSoundOfDeath([this] { Run_SoundOfDeath(); }),
        runner::Run::SubscribeDeath([this] { Run_Death(); }),
        runner::Run::SubscribeNewVopros([this] { Run_NewVopros(); }),
        runner::Run::SubscribeCheckArrived([this](float speed) { SetSpeed(speed); }),
        runner::Run::SubscribeProvR([this] { Run_ProvR(); }),
        runner::Run::SubscribeProvL([this] { Run_ProvL(); }),
    };
    startRusSubscription_ = localisation::LangSystem::StartRus.Subscribe([this] { LangSystem_StartRus(); });
    startEngSubscription_ = localisation::LangSystem::StartEng.Subscribe([this] { LangSystem_StartEng(); });
    if (QuizView != nullptr) {
      QuizView->CorrectAnswer.Subscribe([this](float deltaTime) { QuizView_CorrectAnswer(deltaTime); });
      QuizView->InCorrectAnswer.Subscribe([this] { QuizView_InCorrectAnswer(); });
    }
    if (UIController != nullptr) {
      UIController->StartGame.Subscribe([this] { UIController_StartGame(); });
      UIController->RestartGame.Subscribe([this] { UIController_RestartGame(); });
      UIController->BackToMenu.Subscribe([this] { UIController_BackToMenu(); });
    }
  }

  if (Run != nullptr) {
    Run->QuizView = QuizView;
    Run->SoundController = SoundController;
  }
  if (QuizView != nullptr) {
    QuizView->Quiz = Quiz;
  }
}

void GameManager::Start() {
  steps::SetActive(UIController->LoadServer, false);

  const auto commonSteps = [this] {
    steps::Hide(UIController->NewStartPanel);
    GameScore.ResetScore();
    UIController->SetBestRating(Prefs::GetInt(kBestScoreKey));
    SaveRating();
    SoundController->SoundInMenuOn();
    _dispatcher = &engine::Dispatcher::Main();
  };

  if (Prefs::GetInt(kFirstLanguageKey) != 0) {
    commonSteps();
    StartServer();
    return;
  }
  // First launch: the greeting first; closing it starts the connection.
  UIController->PrivetFirstOn();
  Prefs::SetInt(kFirstLanguageKey, 1);
  commonSteps();
  Prefs::SetInt(kTotalScoreKey, 0);
}

void GameManager::Update(float deltaTime) {
  PerFrameDisplays();
  if (hubConnection == nullptr || !hasConnection) {
    return;  // no connection made yet: nothing connection-related runs
  }
  if (!isConnect) {
    ConnectionWaitStep(deltaTime);
  }
  LostConnectionChecks();
}

void GameManager::OnDestroy() {
  *alive_ = false;
  temp7.reset();  // stops the timer and waits for a tick in progress
  UnsubscribeClassEvents();
  if (hubConnection != nullptr && hasConnection) {
    (void)hubConnection->Stop();  // not awaited: the scene is closing
  }
}

void GameManager::UnsubscribeClassEvents() {
  // The runner's and the language system's events outlive this component (a
  // reloaded scene makes a new controller); a stale handler would call a dead one.
  if (!subscribed_) {
    return;
  }
  subscribed_ = false;
  if (runnerSubscriptions_.size() == 6) {
    runner::Run::UnsubscribeSoundOfDeath(runnerSubscriptions_[0]);
    runner::Run::UnsubscribeDeath(runnerSubscriptions_[1]);
    runner::Run::UnsubscribeNewVopros(runnerSubscriptions_[2]);
    runner::Run::UnsubscribeCheckArrived(runnerSubscriptions_[3]);
    runner::Run::UnsubscribeProvR(runnerSubscriptions_[4]);
    runner::Run::UnsubscribeProvL(runnerSubscriptions_[5]);
  }
  runnerSubscriptions_.clear();
  localisation::LangSystem::StartRus.Unsubscribe(startRusSubscription_);
  localisation::LangSystem::StartEng.Unsubscribe(startEngSubscription_);
}

// ---- handlers ----

void GameManager::Run_SoundOfDeath() { SoundController->SoundOfCrash(); }

void GameManager::Run_NewVopros() {
  if (!QuizView->QuestionIsOn) {  // the run's first question
    UIController->VictorineZoneOn();
    UIController->TimerOn();
  }
  QuizView->ResetColors();
  QuizView->IsCorrectAnswerFalse();
  QuizView->ResetTime();
  QuizView->ResetSliderValue();
  Quiz->NextQuestion();
  QuizView->QuestinIsTrueOn();
  UIController->CanvasVictorineZoneOn();
}

void GameManager::SetSpeed(float speed) { Statistic::Speed = speed; }

void GameManager::Run_ProvR() { StartFlow(LaneCheckFlow(true)); }

void GameManager::Run_ProvL() { StartFlow(LaneCheckFlow(false)); }

void GameManager::LangSystem_StartRus() { UIController->RUSText(); }

void GameManager::LangSystem_StartEng() { UIController->ENGText(); }

void GameManager::QuizView_CorrectAnswer(float deltaTime) {
  if (!Statistic::isGameStart) {
    return;  // no run on (a menu or the run-end screens cover the track): nothing scores
  }
  SetSpeed(kRaisedSpeed);
  GameScore.AddScore(deltaTime, Quiz->Coefficient);
  UIController->CanvasVictorineZoneOff();
}

void GameManager::QuizView_InCorrectAnswer() {
  if (!Statistic::isGameStart) {
    return;  // a pause while the run end waits must not set the track moving again
  }
  SetSpeed(kRaisedSpeed);
  UIController->CanvasVictorineZoneOff();
}

void GameManager::UIController_StartGame() { StartFlow(StartGameFlow()); }

void GameManager::UIController_RestartGame() { StartFlow(RestartGameFlow()); }

void GameManager::UIController_BackToMenu() { StartFlow(BackToMenuFlow()); }

void GameManager::RandomNumbersOn() { Statistic::RandomNumbersOn = true; }

void GameManager::RandomNumbersOff() { Statistic::RandomNumbersOn = false; }

void GameManager::SetRatingInGame() { UIController->SetCurrentRatingInGame(GameScore.GetTotalScore()); }

// ---- flows ----

engine::Task<void> GameManager::ShowQuizZoneTable() {
  const float topScore = co_await Hub().Invoke<float>("TOPScore");
  UIController->SetTextIntoVicorineScoreTable(SplitMilliseconds(time).Days, topScore, temp,
                                              GameScore.GetTotalScore());
}

engine::Task<void> GameManager::LaneCheckFlow(bool rightHand) {
  SetSpeed(kStandardSpeed);
  SetRatingInGame();
  const float topScore = co_await Hub().Invoke<float>("TOPScore");
  UIController->SetTextIntoVicorineScoreTable(SplitMilliseconds(time).Days, topScore, temp,
                                              GameScore.GetTotalScore());
  if (rightHand) {
    UIController->SetDoHalyavnoyPizzaCount(topScore + 1);
  }
}

engine::Task<void> GameManager::StartGameFlow() {
  if (runStarting_) {
    co_return;  // one start at a time: a second would spend a second attempt
  }
  runStarting_ = true;
  if (analytics::FacebookManager::Instance != nullptr) {
    analytics::FacebookManager::Instance->SendEvent("Пусто", "Пусто 2", "Вход в игру");
  }
  // The screens have already left the menu; a start the server does not
  // answer must not leave the player before a track that never moves.
  const bool spent = co_await Guarded("The run could not start", ShowTableAndSpendAttempt());
  if (!BeginSpentRun(spent)) {
    co_return;
  }
  SoundController->SoundOfPressedButton();
  SoundController->SoundInMenuOff();
  SoundController->PlayRandomMusic();
}

engine::Task<void> GameManager::RestartGameFlow() {
  if (runStarting_) {
    co_return;
  }
  runStarting_ = true;
  GameScore.ResetScore();
  SetRatingInGame();
  Quiz->ResetQuiz();
  SoundController->ApplodismentiOff();
  SoundController->SoundOfPressedButton();
  const bool spent = co_await Guarded("The run could not restart", SpendAttempt());
  if (!BeginSpentRun(spent)) {
    co_return;
  }
  SoundController->PlayRandomMusic();
}

engine::Task<void> GameManager::SpendAttempt() { co_await Hub().Invoke<void>("ReduceAttempt", UserJson()); }

engine::Task<void> GameManager::ShowTableAndSpendAttempt() {
  co_await ShowQuizZoneTable();
  GameScore.ResetScore();
  co_await SpendAttempt();
}

// The run moves only once its attempt is spent: a run nobody paid for would
// be one the rating cannot count. Without the server, back to the menu.
bool GameManager::BeginSpentRun(bool spent) {
  runStarting_ = false;
  if (!spent) {
    UIController->BackToTheMenu();
    return false;
  }
  AttemptSpent();
  BeginRun();
  StartFlow(SettlePeriodAtRunStart());  // a failure is logged; the run goes on
  SetSpeed(kStandardSpeed);
  return true;
}

// The server's count comes again at the run's end; until then (and when the run
// ends without the server) the menu must not offer the attempt just spent.
// The out-of-attempts panel's video offer follows the count too.
void GameManager::AttemptSpent() {
  Attempts = std::max<std::int32_t>(0, Attempts - 1);
  UIController->CheckForAttemts(AttemptsAdds, MaxAttemptsAdds, Attempts);
}

void GameManager::BeginRun() {
  ++runSerial_;
  runEnded_ = false;
  Statistic::isGameStart = true;
}

engine::Task<void> GameManager::BackToMenuFlow() {
  GameScore.ResetScore();
  SetRatingInGame();
  // The menu comes back whether or not the server answers: the rating keeps
  // its last values, and the lost-connection notice takes over if need be.
  co_await Guarded("menu rating", RefreshMenuRating());
  Quiz->ResetQuiz();
  SoundController->SoundOfPressedButton();
  SoundController->SoundInMenuOn();
  SoundController->ApplodismentiOff();
}

engine::Task<void> GameManager::RefreshMenuRating() {
  temp = co_await Hub().Invoke<std::int32_t>("GetRating", UserJson());
  CountOfPlayers = co_await Hub().Invoke<float>("CountUsers");
  UIController->SetRatingInMenu(temp, CountForDisplay(CountOfPlayers));
}

engine::Task<bool> GameManager::Guarded(std::string_view what, engine::Task<void> step) {
  const std::string label(what);
  try {
    co_await std::move(step);
  } catch (const std::exception& error) {
    engine::Log::Error(label + ": " + error.what());
    co_return false;
  }
  co_return true;
}

net::HubClient& GameManager::Hub() const {
  if (hubConnection == nullptr) {
    throw engine::AsyncError("no rating-server connection was handed to the game controller");
  }
  return *hubConnection;
}

// ---- per-frame work ----

void GameManager::PerFrameDisplays() {
  auto& ui = *UIController;
  if (Attempts == kMaxAttempts && ui.AttempsIs) {
    ui.AttemptsOff();
  }
  if (!WinnerYes) {
    const TimeParts left = SplitMilliseconds(time);
    if (ChampionshipIsOff) {
      const std::string_view notice = Statistic::Russian ? kNotStartedRussian : kNotStartedEnglish;
      steps::Write(ui.TimerToDayZ, notice);
      steps::Write(ui.TimerToDayZInTopTen, notice);
    } else {
      ui.SetTimerInMenu(left.Days, left.Hours, left.Minutes, left.Seconds);
    }
  } else {
    ui.SetTextGetPizza();
    steps::SetInteractable(ui.Pobeda, true);
  }
  const TimeParts toAttempt = SplitMilliseconds(TimeForAttempts);
  ui.SetTextTimeAttemtion(toAttempt.Minutes, toAttempt.Seconds);
  ui.SetAttemptsInMenu(Attempts);
  ui.SetRatingInMenu(temp, CountForDisplay(CountOfPlayers));
}

// ---- helpers ----

TimeParts GameManager::SplitMilliseconds(std::int64_t milliseconds) {
  // A countdown that has run past zero (the attempt clock reads -500 before it
  // asks the server again) shows zero, never negative parts.
  const std::int64_t ms = milliseconds < 0 ? 0 : milliseconds;
  constexpr std::int64_t kSecond = 1000;
  constexpr std::int64_t kMinute = 60 * kSecond;
  constexpr std::int64_t kHour = 60 * kMinute;
  constexpr std::int64_t kDay = 24 * kHour;
  TimeParts parts;
  parts.Days = static_cast<int>(ms / kDay);
  parts.Hours = static_cast<int>(ms % kDay / kHour);
  parts.Minutes = static_cast<int>(ms % kHour / kMinute);
  parts.Seconds = static_cast<int>(ms % kMinute / kSecond);
  return parts;
}

int GameManager::CountForDisplay(float count) {
  // The cast alone is undefined outside the int range.
  if (std::isnan(count)) return 0;
  if (count >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (count <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(count);
}

float GameManager::PointsToPrize(float topScore, std::int32_t place, std::int32_t outsideFrom) {
  return place >= outsideFrom ? topScore + 1 : topScore;
}

std::string GameManager::EncryptString(std::string_view key, std::string_view plainText) {
  return wire::EncryptString(key, plainText);
}

std::string GameManager::DecryptString(std::string_view key, std::string_view cipherText) {
  return wire::DecryptString(key, cipherText);
}

}  // namespace game
