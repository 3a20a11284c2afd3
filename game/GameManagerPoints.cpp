// The rating period as this phone knows it, and the points no "SetScore" has
// delivered yet: which period a run's total belongs to (the one the run ends
// in), keeping it across a lost connection or a relaunch, delivering it into
// that period, never into another one.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <sstream>
#include <string>

#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/WallClock.h"
#include "game/GameManager.h"
#include "game/GameManagerSteps.h"
#include "net/HubClient.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"

namespace game {

using engine::Prefs;

namespace {

std::int64_t NowMs() { return engine::WallClock::NowMs(); }

// Two readings of the same period's end, each the phone's time of a "GetTime"
// answer plus the time left, differ by the answers' rounding (up to a second)
// and travel; the next period's end lies a whole period later, and no period
// is this short.
constexpr std::int64_t kSamePeriodSlackMs = 30'000;
// An answer stands for the middle of its round trip by the phone's clock. One
// that took longer than this places the period's end no better than half of it
// (the phone slept or was in the background while it travelled, or its clock
// was set): it is asked again, this many times at most.
constexpr std::int64_t kSlowTimeAnswerMs = 3000;
constexpr int kTimeAsks = 3;

bool ParseMs(const std::string& text, std::int64_t& value) {
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc{} && ptr == text.data() + text.size();
}

// What a total kept while its period's end was unknown carries to be placed by
// later: when it was kept, the longest time left any answer gave (no period is
// shorter) and the last period's end the phone saw pass.
struct KeptBlind {
  std::int64_t keptAtMs = 0;
  std::int64_t longestLeftMs = 0;
  std::int64_t lastEndMs = 0;
};

std::string ToText(const KeptBlind& kept) {
  return std::to_string(kept.keptAtMs) + " " + std::to_string(kept.longestLeftMs) + " " +
         std::to_string(kept.lastEndMs);
}

bool FromText(const std::string& text, KeptBlind& kept) {
  std::istringstream in(text);
  return static_cast<bool>(in >> kept.keptAtMs >> kept.longestLeftMs >> kept.lastEndMs);
}

// Whether a total kept blind belongs to the period that ends at `runningEndMs`.
// Periods follow each other without gaps: the running one began at its end
// minus its length, which is at least the longest time left ever seen. So a
// total kept after (end - longest) is in it; and when the running period's end
// is less than two such lengths after the last end seen, the running period is
// the one that began there, which holds the total (kept after that end).
bool KeptInPeriodEndingAt(const KeptBlind& kept, std::int64_t runningEndMs) {
  if (kept.longestLeftMs <= 2 * kSamePeriodSlackMs) return false;  // nothing to measure by
  if (kept.keptAtMs >= runningEndMs - kept.longestLeftMs + kSamePeriodSlackMs) return true;
  return kept.lastEndMs > 0 && kept.keptAtMs >= kept.lastEndMs &&
         runningEndMs - kept.lastEndMs + 2 * kSamePeriodSlackMs < 2 * kept.longestLeftMs;
}

}  // namespace

// ---- the period's end ----

engine::Task<std::uint32_t> GameManager::AskTimeLeft() {
  std::uint32_t left = 0;
  for (int ask = 1;; ++ask) {
    const std::int64_t asked = NowMs();
    left = co_await Hub().Invoke<std::uint32_t>("GetTime");
    const std::int64_t answered = NowMs();
    timeAnswerAtMs_ = asked + (answered - asked) / 2;
    if (answered - asked <= kSlowTimeAnswerMs || ask == kTimeAsks) break;
  }
  longestLeftMs_ = std::max<std::int64_t>(longestLeftMs_, left);
  co_return left;
}

void GameManager::NotePeriodEnd(std::uint32_t left) { periodEndMs_ = left > 0 ? timeAnswerAtMs_ + left : 0; }

void GameManager::LearnTimeLeft(std::uint32_t left) {
  time = left;
  NotePeriodEnd(left);
  timeKnown_ = true;
  tournamentOver_ = left == 0;
}

void GameManager::StartNewPeriodIfOver() {
  // The timer's countdown stands still while the app is in the background and
  // while the phone sleeps; by this phone's clock the period it knew may be
  // over already. A run ending now counts in the period that runs now: it
  // starts from zero on the device (the server's total for it comes in with
  // the next connection).
  if (periodEndMs_ <= 0 || NowMs() < periodEndMs_) {
    return;
  }
  lastPeriodEndMs_ = std::exchange(periodEndMs_, 0);  // not known again until the next "GetTime"
  Prefs::SetInt(kBestScoreKey, 0);
  Prefs::SetInt(kAllScoreKey, 0);
  ForgetUnsentScore();
}

bool GameManager::PeriodEndUnknown() const { return !tournamentOver_ && periodEndMs_ <= 0; }

engine::Task<void> GameManager::SettlePeriodAtRunStart() {
  // The run moves already. Its points belong to the period it ends in; that
  // period's end must be known before the run ends, or a run that ends
  // offline could not be placed later.
  if (periodRefreshInFlight_ || tournamentOver_) {
    co_return;
  }
  StartNewPeriodIfOver();
  if (!PeriodEndUnknown()) {
    co_return;
  }
  const std::uint32_t left = co_await AskTimeLeft();
  if (PeriodEndUnknown() && !periodRefreshInFlight_) {
    LearnTimeLeft(left);
  }
}

engine::Task<void> GameManager::SettlePeriodAtRunEnd(int runScore) {
  const bool known = !PeriodEndUnknown();
  const std::uint32_t left = co_await AskTimeLeft();
  if (periodRefreshInFlight_) {
    co_return;  // the period's end is being handled
  }
  if (!known) {
    // This run ended after a period's end that no tick saw (the phone asleep,
    // in the background), or before the time was ever read: its points are
    // the new period's, and that period's end is known from now on.
    LearnTimeLeft(left);
    if (const int unsent = Prefs::GetInt(kUnsentScoreKey); unsent > 0) {
      KeepUnsentScore(unsent);  // now with its period's end
    }
    co_return;
  }
  // The countdown is about to end: the server's period may have turned
  // already, and this run's total would carry the old period's points into the
  // new one. If it has turned, end the period here, keeping the run.
  if (left == 0 || timeAnswerAtMs_ + left <= periodEndMs_ + kSamePeriodSlackMs) {
    co_return;  // still the same period (or the tournament's end, which a tick handles)
  }
  periodRefreshInFlight_ = true;
  time = 0;
  const bool refreshed = co_await Guarded("period end at a run's end", PeriodEndedRefresh(runScore));
  periodRefreshInFlight_ = false;
  (void)refreshed;
}

engine::Task<void> GameManager::PeriodEndedRefresh(int carried) {
  auto& ui = *UIController;
  // What the phone holds of the period that ended; whatever runs add while
  // this waits (and `carried`, a run that ended just after the turn) belongs
  // to the new one.
  const int oldTotal = Prefs::GetInt(kAllScoreKey) - carried;
  const std::uint32_t left = co_await AskTimeLeft();
  const bool wasOver = tournamentOver_;
  LearnTimeLeft(left);
  if (wasOver && tournamentOver_) {
    co_return;  // still no period running: nothing has changed since the last end
  }
  temp = co_await Hub().Invoke<std::int32_t>("GetRating", UserJson());
  CountOfPlayers = co_await Hub().Invoke<float>("CountUsers");
  ui.SetRatingInMenu(temp, CountForDisplay(CountOfPlayers));
  const std::int32_t serverScore = co_await Hub().Invoke<std::int32_t>("GetScore", UserJson());
  Prefs::SetInt(kBestScoreKey, serverScore);
  ui.SetBestRating(Prefs::GetInt(kBestScoreKey));
  const float topScore = co_await Hub().Invoke<float>("TOPScore");
  ui.SetDoHalyavnoyPizzaCount(PointsToPrize(topScore, temp, 10));
  if (WinnerYes) {
    ui.SetTextGetPizza();
    steps::SetInteractable(ui.Pobeda, true);
  }
  // A new period starts from zero on the device. Points the last one did not
  // take in time stay with it. A run on its way keeps its points, and a run
  // that ended while this waited keeps its: they count in the new period.
  const int newPoints = std::max(0, Prefs::GetInt(kAllScoreKey) - oldTotal);
  Prefs::SetInt(kBestScoreKey, newPoints);
  Prefs::SetInt(kAllScoreKey, newPoints);
  ForgetUnsentScore();
  if (!shared::Statistic::isGameStart && !runStarting_) {
    GameScore.ResetScore();
  }
  if (newPoints > 0) {
    KeepUnsentScore(newPoints);
    co_await SendTotal(newPoints);
    ForgetUnsentScore();
  }
}

// ---- points not yet delivered ----

void GameManager::KeepUnsentScore(int total) {
  Prefs::SetInt(kUnsentScoreKey, total);
  // The period's end by this phone's clock: points of a period that has ended
  // are not carried into the next one. Taken from the last "GetTime" answer,
  // not from the countdown, which stands still while the app is in the
  // background. Unknown (a period's end passed unseen and no server to ask):
  // what will place it later.
  const bool periodKnown = timeKnown_ && !tournamentOver_ && periodEndMs_ > 0;
  Prefs::SetString(kUnsentScoreUntilKey, periodKnown ? std::to_string(periodEndMs_) : std::string());
  Prefs::SetString(kUnsentScoreKeptKey, periodKnown
                                            ? std::string()
                                            : ToText(KeptBlind{NowMs(), longestLeftMs_, lastPeriodEndMs_}));
}

void GameManager::ForgetUnsentScore() {
  Prefs::SetInt(kUnsentScoreKey, 0);
  Prefs::SetString(kUnsentScoreUntilKey, "");
  Prefs::SetString(kUnsentScoreKeptKey, "");
}

engine::Task<bool> GameManager::UnsentScoreOfThisPeriod() {
  std::int64_t end = 0;
  const bool endKnown = ParseMs(Prefs::GetString(kUnsentScoreUntilKey), end);
  KeptBlind blind;
  const bool keptBlind = !endKnown && FromText(Prefs::GetString(kUnsentScoreKeptKey), blind);
  if (!endKnown && !keptBlind) {
    co_return true;  // kept by an older version of the game: nothing to tell it by
  }
  // The server's clock decides, not this phone's: its end of the running
  // period, read now.
  const std::uint32_t left = co_await AskTimeLeft();
  if (left == 0) {
    co_return false;  // the tournament is over: its last period with it
  }
  const std::int64_t runningEnd = timeAnswerAtMs_ + left;
  if (keptBlind) {
    co_return KeptInPeriodEndingAt(blind, runningEnd);
  }
  // The kept end is the running one only if no period has ended since.
  const bool same = runningEnd - end <= kSamePeriodSlackMs && end - runningEnd <= kSamePeriodSlackMs;
  co_return same;
}

int GameManager::UnsentScore() const {
  const int unsent = Prefs::GetInt(kUnsentScoreKey);
  if (unsent <= 0) {
    return 0;
  }
  std::int64_t end = 0;
  if (ParseMs(Prefs::GetString(kUnsentScoreUntilKey), end) && NowMs() >= end) {
    return 0;  // its period is over
  }
  return unsent;
}

engine::Task<void> GameManager::DeliverUnsentScore(std::int32_t serverTotal) {
  if (Prefs::GetInt(kUnsentScoreKey) <= 0) {
    co_return;
  }
  const int unsent = UnsentScore();  // 0 once its period is over by this phone's clock
  bool samePeriod = unsent > 0;
  if (samePeriod && unsent > serverTotal) {
    samePeriod = co_await UnsentScoreOfThisPeriod();
  }
  if (!samePeriod) {
    // Its period ended on the server while this phone kept it (or it can no
    // longer be told which period it was): it counts there or nowhere, never
    // in the period running now, which starts from what the server holds for it.
    engine::Log::Info("Unsent points of an ended rating period were dropped");
    ForgetUnsentScore();
    const std::int32_t running = co_await Hub().Invoke<std::int32_t>("GetScore", UserJson());
    Prefs::SetInt(kAllScoreKey, running);
    co_return;
  }
  if (unsent > serverTotal) {
    co_await SendTotal(unsent);
  }
  ForgetUnsentScore();  // delivered now, or the server had it already
}

engine::Task<void> GameManager::SendTotal(int total) {
  const std::string encrypted = EncryptString(key, std::to_string(total));
  user.Score = static_cast<float>(total);
  co_await Hub().Invoke<void>("SetScore", UserJson(), encrypted);
}

}  // namespace game
