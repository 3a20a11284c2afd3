// The end of a run: the score saved on the phone and submitted to the rating,
// the refreshed place and points-to-prize, the result panel or the rate prompt;
// the top-ten sheet's reload and the winner's claim form.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "audio/SoundController.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Toggle.h"
#include "engine/WallClock.h"
#include "game/GameManager.h"
#include "game/GameManagerSteps.h"
#include "net/HubClient.h"
#include "quiz/QuizView.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "wire/PlayerRecord.h"

namespace game {

using engine::Prefs;
using net::HubConnectionState;
using shared::Statistic;

namespace {

// Stored sums never wrap round into negatives.
int SaturatingAdd(int a, int b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// ---- saving on the phone ----

void GameManager::SaveRating() {
  const int score = GameScore.GetTotalScore();
  if (score > Prefs::GetInt(kBestScoreKey)) {
    Prefs::SetInt(kBestScoreKey, score);
  }
  bestRatingofallgame = Prefs::GetInt(kBestScoreKey);
  Prefs::SetInt(kAllScoreKey, SaturatingAdd(Prefs::GetInt(kAllScoreKey), score));
}

void GameManager::NewRecordOrNot() {
  const int score = GameScore.GetTotalScore();
  UIController->NewRecord = score >= bestRatingofallgame && score > 0;
}

// ---- the run end ----

void GameManager::Run_Death() {
  if (runEnded_) {
    // A second check zone passed while the run end waits for the server: the
    // run has ended once, and its points count once.
    return;
  }
  runEnded_ = true;
  StartFlow(RunDeathFlow());
}

engine::Task<void> GameManager::RunDeathFlow() {
  auto& ui = *UIController;
  const int score = GameScore.GetTotalScore();
  const std::uint64_t run = runSerial_;

  Statistic::InRestartPanel = true;
  // The run is over now, not when the server has answered: the track stands,
  // and a pause meanwhile asks no question and moves nothing.
  Statistic::isGameStart = false;
  ui.MainCameraOff();
  // Saved before anything waits on the server: a call that never answers, or a
  // period's end meanwhile, must not take the run's points with it. Kept as
  // unsent until a "SetScore" has carried it, so a run that ends offline is
  // delivered at the next connection.
  StartNewPeriodIfOver();
  SaveRating();
  KeepUnsentScore(Prefs::GetInt(kAllScoreKey));

  // A run that ends while the server cannot be reached still shows its
  // result: each server step below that fails is logged and skipped.
  co_await Guarded("run end: attempts", RefreshAttemptsAtRunEnd());

  Statistic::RandomNumbersOn = false;
  if (run == runSerial_) {
    SetSpeed(0);
  }

  steps::SetActive(ui.House, false);
  steps::SetActive(ui.Spruces, true);
  SoundController->StopRandomMusic();

  float pointsToPrize = 0;
  const int allScore = Prefs::GetInt(kAllScoreKey);
  user.Score = static_cast<float>(allScore);

  ui.SetCurrentRatingInGame(score);
  ui.SetCurrentRating(score);
  ui.SetBestRating(allScore);

  std::optional<std::string> encrypted;
  try {
    encrypted = EncryptString(key, std::to_string(allScore));
  } catch (const std::exception& error) {
    // Only a payload key missing from the settings gets here; the score is not
    // sent unencrypted.
    engine::Log::Error(std::string("run end: the score cannot be encrypted: ") + error.what());
  }

  const auto connected = [this] { return Hub().State() == HubConnectionState::Connected; };
  // The period this run counts in: unknown when the phone began a new one above
  // (its clock is past the end it knew), or maybe turning when close to its end.
  const bool nearEnd = time <= kPeriodEndMarginMs ||
                       (periodEndMs_ > 0 && periodEndMs_ - engine::WallClock::NowMs() <= kPeriodEndMarginMs);
  if (connected() && !tournamentOver_ && (PeriodEndUnknown() || (timeKnown_ && nearEnd))) {
    co_await Guarded("run end: period", SettlePeriodAtRunEnd(score));
  }
  if (periodRefreshInFlight_) {
    // The period's end is being handled: it sends this run's points into the
    // new period once it knows where the old one stopped.
    encrypted.reset();
  } else if (encrypted && allScore != Prefs::GetInt(kAllScoreKey)) {
    encrypted =
        EncryptString(key, std::to_string(Prefs::GetInt(kAllScoreKey)));  // the period turned meanwhile
  }
  if (temp > 0) {
    ui.PositionCount(temp);  // the last known place, until the submissions bring a fresh one
  }
  if (encrypted && connected() && score >= Prefs::GetInt(kBestScoreKey)) {
    co_await Guarded("run end: first submission", FirstSubmission(*encrypted, pointsToPrize));
  }
  if (encrypted && connected()) {
    co_await Guarded("run end: second submission", SecondSubmission(*encrypted, pointsToPrize));
  }

  NewRecordOrNot();
  ChooseResultPanel(score, pointsToPrize);

  if (QuizView->QuestionIsOn) {
    ui.VictorineZoneOff();
    ui.TimerOff();
  }
  QuizView->QuestinIsTrueOff();
  ui.ScoreZoneOn();

  co_await Guarded("run end: best score", ShowServerBestScore());

  ui.SetCurrentRating(score);
  Prefs::SetInt(kTotalScoreKey, SaturatingAdd(Prefs::GetInt(kTotalScoreKey), score));
  // The run was over from the first step (isGameStart went false there); a
  // run restarted while the last answers came in keeps moving.
}

engine::Task<void> GameManager::RefreshAttemptsAtRunEnd() {
  AttemptsAdds = co_await Hub().Invoke<std::int32_t>("GetAdsAttemps", UserJson());
  MaxAttemptsAdds = co_await Hub().Invoke<std::int32_t>("GetMaxAddsAttempts");
  Attempts = co_await Hub().Invoke<std::int32_t>("GetAttemps", UserJson());
  UIController->CheckForAttemts(AttemptsAdds, MaxAttemptsAdds, Attempts);
}

engine::Task<void> GameManager::FirstSubmission(const std::string& encryptedScore, float& pointsToPrize) {
  auto& ui = *UIController;
  // Set again right before the call: a tick or another flow may have sent the record meanwhile.
  user.Score = static_cast<float>(Prefs::GetInt(kAllScoreKey));
  co_await Hub().Invoke<void>("SetScore", UserJson(), encryptedScore);
  ForgetUnsentScore();
  co_await Hub().Invoke<void>("CheckRating", UserJson());
  pointsToPrize = co_await Hub().Invoke<float>("TOPScore");
  temp = co_await Hub().Invoke<std::int32_t>("GetRating", UserJson());
  CountOfPlayers = co_await Hub().Invoke<float>("CountUsers");
  ui.SetRatingInMenu(temp, CountForDisplay(CountOfPlayers));
  ui.PositionCount(temp);
  pointsToPrize = PointsToPrize(pointsToPrize, temp, 11);
  ui.SetDoHalyavnoyPizzaCount(pointsToPrize);
}

engine::Task<void> GameManager::SecondSubmission(const std::string& encryptedScore, float& pointsToPrize) {
  user.Score = static_cast<float>(Prefs::GetInt(kAllScoreKey));
  co_await Hub().Invoke<void>("SetScore", UserJson(), encryptedScore);
  ForgetUnsentScore();
  pointsToPrize = co_await RefreshStandingInMenu();
}

engine::Task<float> GameManager::RefreshStandingInMenu() {
  auto& ui = *UIController;
  Attempts = co_await Hub().Invoke<std::int32_t>("GetAttemps", UserJson());
  temp2 = co_await Hub().Invoke<std::int32_t>("GetRating", UserJson());
  CountOfPlayers2 = co_await Hub().Invoke<float>("CountUsers");
  ui.SetAttemptsInMenu(Attempts);
  ui.SetRatingInMenu(temp2, CountForDisplay(CountOfPlayers2));
  ui.PositionCount(temp2);
  const float topScore = co_await Hub().Invoke<float>("TOPScore");
  const float pointsToPrize = PointsToPrize(topScore, temp2, 11);
  ui.SetDoHalyavnoyPizzaCount(pointsToPrize);
  co_return pointsToPrize;
}

void GameManager::ChooseResultPanel(int runScore, float pointsToPrize) {
  auto& ui = *UIController;
  const int firstDeath = Prefs::GetInt(kFirstDeathKey);
  const bool record = ui.NewRecord;
  const bool topTen = pointsToPrize < static_cast<float>(runScore);

  if (firstDeath == 3) {  // after the third plain record panel: ask once for a rating
    ui.InteractableCanvasOff();
    ui.OcenkaOn();
    Prefs::SetInt(kFirstDeathKey, 4);
    return;
  }
  if (firstDeath < 0 || firstDeath > 4) {
    return;  // not a value this game writes
  }
  ui.CanvasScoreZoneOn();
  if (!record) {
    ui.ResultOn();
    return;
  }
  SoundController->ApplodismentiOn();
  if (topTen) {
    ui.ResultRecordTopTenOn();
    return;
  }
  ui.ResultRecordOn();
  if (firstDeath <= 2) {
    Prefs::SetInt(kFirstDeathKey, firstDeath + 1);
  }
}

engine::Task<void> GameManager::ShowServerBestScore() {
  const std::int32_t stored = co_await Hub().Invoke<std::int32_t>("GetScore", UserJson());
  if (stored > 0) {
    const std::int32_t again = co_await Hub().Invoke<std::int32_t>("GetScore", UserJson());
    UIController->SetBestRating(again);
  } else {
    UIController->SetBestRating(0);
  }
}

void GameManager::FirstOcenkaOff() {
  auto& ui = *UIController;
  ui.CanvasScoreZoneOn();
  if (ui.NewRecord) {
    ui.ResultRecordOn();
    SoundController->ApplodismentiOn();
  } else {
    SoundController->ApplodismentiOn();
    ui.ResultOn();
  }
}

// ---- top ten ----

void GameManager::ResetTop10SheetScores() { StartFlow(Top10Flow()); }

engine::Task<void> GameManager::Top10Flow() {
  const std::vector<float> top = co_await Hub().Invoke<std::vector<float>>("GetTop10Scores");
  UIController->SetScoreToTop10Sheet(top);
}

// ---- the winner's claim form ----

void GameManager::SendButtonFirst() {
  auto& ui = *UIController;
  const auto empty = [](const engine::InputField* field) { return field == nullptr || field->text.empty(); };
  const bool policy = ui.Politic != nullptr && ui.Politic->isOn;
  const bool noName = empty(ui.NameOfWinnerField);
  const bool noNumber = empty(ui.NumberOfWinnerField);
  const bool noTown = empty(ui.TownOfWinnerField);
  if (policy && !noName && !noNumber && !noTown) {
    ui.SendPobedaOff();
    ui.SetValuesFromFields();
    ui.SendPobedaSecondOn();
  }
  if (!policy) ui.SendPobedaPolicityOn();
  if (noName) ui.SendPobedaNameOn();
  if (noNumber) ui.SendPobedaNumberOn();
  if (noTown) ui.SendPobedaTownOn();
}

void GameManager::PravkaButton() {
  UIController->SendPobedaSecondOffToFirstSendPobeda();
  UIController->SendPobedaOnToFirstSendPobeda();
}

void GameManager::SendButton() { StartFlow(SendWinnerFlow()); }

engine::Task<void> GameManager::SendWinnerFlow() {
  const std::string guid = Prefs::GetString(kGuidKey);
  const std::string name = Prefs::GetString(kNameKey);
  const std::string town = Prefs::GetString(kTownKey);
  const std::string number = Prefs::GetString(kNumberKey);
  user.guid = guid;
  user.Name = name;
  user.City = town;
  user.Number = number;
  co_await Hub().Invoke<void>("SetWinner", wire::WinnerJson(guid, name, town, number));
  UIController->SendPobedaSecondOff();
  steps::SetInteractable(UIController->Pobeda, false);
  WinnerYes = false;
}

}  // namespace game
