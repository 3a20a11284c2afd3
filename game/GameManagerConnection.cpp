// The connection to the rating server: the start, the 10-second wait with the
// player's registration and the menu's first fill, the one-second timer, the
// lost-connection notice, the reconnect and the retry after a failed start.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <utility>
#include <exception>
#include <string>

#include "datamodel/Guid.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Dispatcher.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RepeatingTimer.h"
#include "engine/WallClock.h"
#include "engine/Time.h"
#include "game/GameManager.h"
#include "game/GameManagerSteps.h"
#include "net/HubClient.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"

namespace game {

using engine::Prefs;
using net::HubConnectionState;

// ---- starting the connection ----

bool GameManager::ConnectionIs(net::HubConnectionState state) const {
  return hasConnection && hubConnection != nullptr && hubConnection->State() == state;
}

void GameManager::StartServer() {
  if (hasConnection) {
    // The greeting's button pressed again (the greeting comes back after the
    // first language choice): the connection stands or is being waited for,
    // and a loading indicator shown now would never go away.
    return;
  }
  steps::SetActive(UIController->LoadServer, true);
  hasConnection = true;
  ++connectionGeneration_;
  if (recordReady_) {
    recordReady_->SetValue(false);  // a start left over from before a retry goes no further
  }
  recordReady_.emplace();
  const bool fresh = std::exchange(startAfresh_, false);
  StartFlow(StartServerFlow(connectionGeneration_, recordReady_->GetFuture(), fresh));
}

engine::Task<void> GameManager::StartServerFlow(std::uint64_t generation, engine::Future<bool> recordReady,
                                                bool fresh) {
  if (fresh) {
    // The retry starts over: the start still hanging is stopped (it fails and
    // its flow ends), and the next start makes a new connection.
    try {
      co_await Hub().Stop();
    } catch (const std::exception& error) {
      engine::Log::Error(std::string("retry: the old connection did not stop: ") + error.what());
    }
    if (generation != connectionGeneration_) {
      co_return;
    }
  }
  co_await Hub().Start();
  // The first fetch carries the record: it waits until the per-frame connection
  // wait has seen "Connected" and given the record the player's identity.
  const bool registered = co_await recordReady;
  if (!registered || generation != connectionGeneration_) {
    co_return;
  }
  co_await Guarded("first fetch", FirstFetch());
  // Made even when the fetch failed: its ticks ask again for the time left and
  // the attempts, so the countdowns do not stand still for the rest of the session.
  CreateTimer();
}

engine::Task<void> GameManager::FirstFetch() {
  auto& ui = *UIController;
  const std::vector<float> top = co_await Hub().Invoke<std::vector<float>>("GetTop10Scores");
  ui.SetScoreToTop10Sheet(top);
  Attempts = co_await Hub().Invoke<std::int32_t>("GetAttemps", UserJson());
  time = co_await AskTimeLeft();
  NotePeriodEnd(time);
  timeKnown_ = true;
  tournamentOver_ = time == 0;
  TimeForAttempts = co_await Hub().Invoke<std::int32_t>("GetTimeForAttempts", UserJson());
  WinnerYes = co_await Hub().Invoke<bool>("CheckWinner", UserJson());
  AttemptsAdds = co_await Hub().Invoke<std::int32_t>("GetAdsAttemps", UserJson());
  MaxAttemptsAdds = co_await Hub().Invoke<std::int32_t>("GetMaxAddsAttempts");
  ui.CheckForAttemts(AttemptsAdds, MaxAttemptsAdds, Attempts);
  if (WinnerYes) {
    ui.SetTextGetPizza();
    steps::SetInteractable(ui.Pobeda, true);
  }
  temp = co_await Hub().Invoke<std::int32_t>("GetRating", UserJson());
  CountOfPlayers = co_await Hub().Invoke<float>("CountUsers");
}

void GameManager::CreateTimer() {
  temp7.reset();  // at most one timer: the old one stops first
  // The callback runs on the timer's thread; it learns its timer through this
  // slot, filled before the thread starts.
  auto source = std::make_shared<engine::RepeatingTimer*>(nullptr);
  temp7 = std::make_unique<engine::RepeatingTimer>(tickInterval, [this, source] {
    OnTempEvent(*source, ElapsedEventArgs{std::chrono::system_clock::now()});
  });
  *source = temp7.get();
  temp7->Start();
}

// ---- the connection wait (per-frame step 5) ----

void GameManager::ConnectionWaitStep(float deltaTime) {
  if (timeTenSec >= 0) {
    if (Hub().State() != HubConnectionState::Connected) {
      timeTenSec -= deltaTime;
    } else {
      // Set before anything is awaited, so the wait never runs twice.
      isConnect = true;
      timeTenSec = kConnectedMark;
      StartFlow(ConnectionWaitFlow());
      if (recordReady_) {
        recordReady_->SetValue(true);
      }
    }
  }
  if (timeTenSec < 0 && timeTenSec > kConnectedMark && !isConnect) {
    engine::Log::Info(kNoConnectionLog);
    UIController->InternetErorr();
    isConnect = true;
    if (recordReady_) {
      recordReady_->SetValue(false);  // a start that completes later waits for the retry
    }
  }
}

engine::Task<void> GameManager::ConnectionWaitFlow() {
  const bool fetched = co_await Guarded("connection wait", ConnectionWaitFetch());
  if (!fetched) {
    // Before the menu opened (or the rating-closed panel showed) the player
    // would be left on the loading indicator: offer the retry of the error panel.
    if (!chikibamboni && !accessAnswered_) {
      UIController->InternetErorr();
    }
  }
}

engine::Task<void> GameManager::RegisterPlayer() {
  // Synchronous up to the first call: the record has its identity before the
  // first fetch (waiting for it) sends anything that carries the record.
  const std::string stored = Prefs::GetString(kGuidKey);
  user.guid = stored;
  if (stored.empty()) {
    const std::string fresh = ZumiDataModel::NewGuid();
    Prefs::SetString(kGuidKey, fresh);
    user.guid = fresh;
    user.Name = std::string(kPlayerName);
    co_await Hub().Invoke<void>("Registration", UserJson());
    co_return;
  }
  user.Name = std::string(kPlayerName);
  const std::string known = co_await Hub().Invoke<std::string>("CheckUser", UserJson());
  if (known == "false") {
    user.guid = Prefs::GetString(kGuidKey);
    user.Name = std::string(kPlayerName);
    user.Score = static_cast<float>(Prefs::GetInt(kBestScoreKey));
    co_await Hub().Invoke<void>("Registration", UserJson());
  }
}

engine::Task<void> GameManager::ConnectionWaitFetch() {
  auto& ui = *UIController;
  accessAnswered_ = false;
  co_await RegisterPlayer();

  temp = co_await Hub().Invoke<std::int32_t>("GetRating", UserJson());
  CountOfPlayers = co_await Hub().Invoke<float>("CountUsers");
  ui.SetRatingInMenu(temp, CountForDisplay(CountOfPlayers));

  const float topScore = co_await Hub().Invoke<float>("TOPScore");
  const float pointsToPrize = PointsToPrize(topScore, temp, 10);

  Attempts = co_await Hub().Invoke<std::int32_t>("GetAttemps", UserJson());

  const std::int32_t serverScore = co_await Hub().Invoke<std::int32_t>("GetScore", UserJson());
  Prefs::SetInt(kBestScoreKey, serverScore);
  // A total this phone has not delivered yet (a run that ended offline) is
  // never overwritten by the server's lower one: it goes in below.
  int unsent = UnsentScore();
  if (unsent > serverScore) {
    const bool samePeriod = co_await UnsentScoreOfThisPeriod();
    if (!samePeriod) unsent = 0;  // dropped below, by the delivery
  }
  Prefs::SetInt(kAllScoreKey, std::max(unsent, static_cast<int>(serverScore)));
  ui.SetAttemptsInMenu(Attempts);
  ui.SetBestRating(Prefs::GetInt(kBestScoreKey));

  const bool access = co_await Hub().Invoke<bool>("GetAccess");
  accessAnswered_ = true;
  if (access) {
    ui.SetDoHalyavnoyPizzaCount(pointsToPrize);
    steps::ShowAndPlay(ui.NewStartPanel, "on");
    steps::SetActive(ui.LoadServer, false);
    chikibamboni = true;
  } else {
    steps::SetActive(ui.LoadServer, false);
    steps::Fire(ui.ServerIsOff, "on");
  }

  const bool notStarted = co_await Hub().Invoke<bool>("GetChampionshipStatus");
  if (notStarted) {
    ChampionshipIsOff = true;
  }
  timeTenSec -= engine::Time::deltaTime();
  co_await Guarded("unsent score", DeliverUnsentScore(serverScore));
}

// ---- lost connection (per-frame step 6) ----

void GameManager::LostConnectionChecks() {
  if (Hub().State() != HubConnectionState::Disconnected || !chikibamboni) {
    return;
  }
  auto& ui = *UIController;
  const bool menuShowing = steps::IsActive(ui.ZumiIdle);
  if (!check27 && !shared::Statistic::isGameStart && menuShowing) {
    screens::UIController::FireOn(ui.BedaSinternetom, "on");
    ui.BlockCanvasOn();
    check27 = true;  // once per loss
  }
  steps::SetActive(ui.BedaSinternetom2, true);
}

// ---- reconnect and retry ----

void GameManager::Reconnect() {
  StartCoroutine(ReconnectButtonCooldown());
  StartFlow(ReconnectFlow());
}

engine::Routine GameManager::ReconnectButtonCooldown() {
  steps::SetInteractable(UIController->ReconnectButton, false);
  co_await engine::WaitSeconds{kReconnectLockSeconds};
  steps::SetInteractable(UIController->ReconnectButton, true);
}

engine::Task<void> GameManager::ReconnectFlow() {
  auto& ui = *UIController;
  // The handed-in hub is stopped and started again: that is the new connection
  // object. The record's identity stays; the timer goes on with it.
  co_await Hub().Stop();
  co_await Hub().Start();
  if (Hub().State() != HubConnectionState::Connected) {
    co_return;  // the notice stays; the button comes back after its lock
  }
  screens::UIController::FireOn(ui.BedaSinternetom, "off");
  steps::SetActive(ui.BedaSinternetom2, false);
  ui.BlockCanvasOff();
  check27 = false;

  if (Prefs::GetInt(kUnsentScoreKey) > 0) {
    // A run ended while the connection was down: its total goes in now, not at
    // the next run's end (nor never, if the app closes first); or, its period
    // over, the phone's total starts again from the server's.
    co_await Guarded("unsent score", DeliverUnsentScore(0));
  }
  user.Score = static_cast<float>(Prefs::GetInt(kAllScoreKey));
  co_await Hub().Invoke<void>("CheckRating", UserJson());
  co_await RefreshStandingInMenu();
}

void GameManager::ResetTimetenSec() {
  steps::SetActive(UIController->Oshibka, false);
  steps::SetActive(UIController->LoadServer, true);
  timeTenSec = kConnectionWaitSeconds;
  isConnect = false;
  hasConnection = false;  // forget the connection object; StartServer makes it anew
  startAfresh_ = true;
  StartServer();
}

// ---- the one-second timer ----

void GameManager::OnTempEvent(engine::RepeatingTimer* /*source*/, const ElapsedEventArgs& /*e*/) {
  // Timer thread: touch nothing here; the tick runs on the main thread. The
  // posted work finds out there whether this controller still lives.
  if (_dispatcher == nullptr) {
    return;
  }
  _dispatcher->Post([this, alive = alive_] {
    if (*alive) {
      StartFlow(TickFlow());
    }
  });
}

engine::Task<void> GameManager::TickFlow() {
  if (!timeKnown_) {
    // The first fetch failed before "GetTime": a countdown that was never read
    // has not ended, so nothing is wiped; the time left is asked for instead.
    const std::uint32_t left = co_await AskTimeLeft();
    if (!timeKnown_) {
      time = left;
      NotePeriodEnd(left);
      timeKnown_ = true;
      tournamentOver_ = left == 0;
    }
  } else if (time != 0) {
    // A period that is not a whole number of seconds ends at 0 instead of
    // wrapping round to some 49 days.
    time = time > 1000 ? time - 1000 : 0;
  } else if (tournamentOver_) {
    // "GetTime" answers 0 once the tournament is over: that is no period end
    // at every tick. Now and then the game asks whether a new one has begun.
    if (++ticksSinceTimeAsked_ >= kTicksBetweenTimeChecks) {
      ticksSinceTimeAsked_ = 0;
      co_await PeriodEndedRefresh();
    }
  } else if (!periodRefreshInFlight_) {
    periodRefreshInFlight_ = true;
    const bool refreshed = co_await Guarded("period end", PeriodEndedRefresh());
    periodRefreshInFlight_ = false;
    if (!refreshed) {
      co_return;
    }
  }
  WinnerYes = co_await Hub().Invoke<bool>("CheckWinner", UserJson());
  co_await AttemptClockStep();
}

}  // namespace game
