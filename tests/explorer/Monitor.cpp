/*
 * Follows the runs of a playing world and holds them against what the server recorded. AfterLoad
 * hooks the runner's events; AfterFrame opens a RunRecord when the track begins to move, and
 * OnDeath closes it with its score and period. CheckAttempts and CheckPoints then compare those
 * records with the hub's counts and the server's score. The records outlive a reload, while the
 * per-load state is reset.
 */
#include "tests/explorer/Monitor.h"

#include <utility>

#include "engine/GameObject.h"
#include "game/GameManager.h"
#include "runner/Run.h"
#include "screens/UIController.h"
#include "net/HubClient.h"
#include "shared/Statistic.h"
#include "tests/explorer/Explorer.h"
#include "tests/explorer/World.h"

namespace explorer {

using shared::Statistic;

void Monitor::Report(std::string invariant, std::string detail) {
  // The added commas make only whole names match: "points,stuck" becomes ",points,stuck,", in
  // which ",stuck," is found but ",point," is not. A space after a comma would keep the name
  // behind it from matching.
  if (("," + ignored + ",").find("," + invariant + ",") != std::string::npos) return;
  if (!violation_) violation_ = Violation{std::move(invariant), std::move(detail)};
}

void Monitor::AfterLoad() {
  runner::Run::NewVopros.Subscribe([this] { OnQuestion(); });
  runner::Run::ProvR.Subscribe([this] { OnZone("a right-hand check zone was judged"); });
  runner::Run::ProvL.Subscribe([this] { OnZone("a left-hand check zone was judged"); });
  runner::Run::Death.Subscribe([this] { OnDeath(); });
  // With these cleared, a track found moving after the load counts as a new run and needs its own
  // start event, and the first score seen is not compared with the old game's.
  wasMoving_ = false;
  lastGame_ = nullptr;
  startPending_ = false;
}

std::string Monitor::Covering() const {
  const screens::UIController* ui = world_.ui();
  if (ui == nullptr) return {};
  const std::pair<const engine::Animator*, const char*> panels[] = {
      {ui->StartBack, "the menu backdrop"},
      {ui->Result, "the result panel"},
      {ui->ResultRecord, "the record result panel"},
      {ui->ResultRecordTop10, "the top-ten result panel"},
      {ui->Ocenka, "the rate prompt"},
      {ui->Attempts, "the out-of-attempts panel"},
      {ui->Top10Sheet, "the top-ten sheet"},
      {ui->InfoPanel, "the info panel"},
      {ui->LanguagePanel, "the language panel"},
      {ui->Rules, "the rules panel"},
      {ui->PrivetFirst, "the greeting"},
      {ui->VideoPlayer, "the video canvas"},
      {ui->WrongVersionApp, "the update panel"},
      {ui->ServerIsOff, "the rating-closed panel"},
      {ui->SendPobeda, "the winner form"},
      {ui->SendPobedaSecond, "the winner form's second page"},
      {ui->BlockCanvas, "the lost-connection blocker"},
  };
  // The first shown panel in table order gives the name, so the order affects only the message,
  // not whether the track counts as covered.
  for (const auto& [panel, name] : panels) {
    if (World::Shown(panel)) return name;
  }
  if (ui->Oshibka != nullptr && ui->Oshibka->activeInHierarchy()) return "the connection-error panel";
  return {};
}

bool Monitor::RunMoving() const { return Statistic::isGameStart && Statistic::Speed > 0.0f; }

void Monitor::OnQuestion() {
  if (const std::string cover = Covering(); !cover.empty()) {
    Report("under-menu", "a question came while " + cover + " covers the track");
  }
}

void Monitor::OnZone(const char* what) {
  if (const std::string cover = Covering(); !cover.empty()) {
    Report("under-menu", std::string(what) + " while " + cover + " covers the track");
  }
}

void Monitor::OnDeath() {
  OnZone("a run ended in a crash");
  const game::GameManager* game = world_.game();
  if (runs_.empty()) return;  // a crash of a run this process did not see start
  RunRecord& run = runs_.back();
  // The record stays the last one until the track stops and moves again, so another crash before
  // that lands on an ended run.
  if (run.ended) {
    Report("points", "a second crash in one run (its points could count twice)");
    return;
  }
  run.ended = true;
  if (trace != nullptr) *trace << "  [" << world_.wall() << " s] the run crashes" << std::endl;
  run.score = game != nullptr ? game->GameScore.GetTotalScore() : 0;
  const std::int64_t now = world_.serverNowMs();
  run.period = World::PeriodAt(now);
  // For a run that ends 2000 ms before its period does, now + 3000 already falls in the next
  // period, so it is marked; at 4000 ms before, it is not.
  run.atBoundary = World::PeriodAt(now + kBoundaryMs) != run.period;
  // Both conditions are needed: a connected game, or one last told of this same period, can place
  // its score.
  run.blind =
      world_.hub().State() != net::HubConnectionState::Connected && world_.lastTimePeriod() != run.period;
}

void Monitor::AfterFrame() {
  const double now = world_.wall();
  const double dt = now - lastWall_;
  lastWall_ = now;
  // The screens' start and restart, watched on each new screen controller.
  if (screens::UIController* ui = world_.ui();
      ui != nullptr && (ui != watchedUi_ || ui->StartGame.Count() != watchedCount_)) {
    ui->StartGame.Subscribe([this] { startPending_ = true; });
    ui->RestartGame.Subscribe([this] { startPending_ = true; });
    watchedUi_ = ui;
    watchedCount_ = ui->StartGame.Count();
  }
  const bool moving = RunMoving();
  const std::string cover = Covering();
  // Only the change from still to moving opens a record, and it uses up the pending start, so one
  // start or restart covers one run.
  if (moving && !wasMoving_) {
    if (!startPending_) {
      Report("points", "the track moved again with no start or restart (a run nobody started)");
    }
    startPending_ = false;
    runs_.push_back({});
    if (trace != nullptr)
      *trace << "  [" << now << " s] a run starts" << (cover.empty() ? "" : " under " + cover) << std::endl;
  }
  wasMoving_ = moving;
  // A start lets its panel fade for a moment; a track that goes on moving
  // under a menu is a run nobody sees.
  coveredMovingSeconds_ = moving && !cover.empty() ? coveredMovingSeconds_ + dt : 0;
  if (coveredMovingSeconds_ > 1.0) {
    Report("under-menu", "the track has been moving for a second under " + cover);
  }

  const game::GameManager* game = world_.game();
  const int score = game != nullptr ? game->GameScore.GetTotalScore() : 0;
  // Scores are compared only within one game manager, since a new one has its own count. The last
  // score is also updated while nothing covers the track, so points made before a panel opened are
  // not blamed on it.
  if (game == lastGame_ && score > lastScore_ && !cover.empty()) {
    Report("under-menu", "the run's score rose while " + cover + " covers the track");
  }
  lastGame_ = game;
  lastScore_ = score;
}

void Monitor::CheckAttempts() {
  const int spent = world_.hub().Applied("ReduceAttempt");
  const int lost = world_.hub().AppliedUnanswered("ReduceAttempt");
  const int started = static_cast<int>(runs_.size());
  // Each lost answer excuses one attempt, as the game could not know it was spent. With 3 runs and
  // 1 lost answer, 4 spent attempts pass and 5 are reported.
  if (spent > started + lost) {
    Report("attempts",
           "the server spent " + std::to_string(spent) + " attempts for " + std::to_string(started) +
               " runs that started" +
               (lost > 0 ? " (" + std::to_string(lost) + " of the calls lost their answer)" : ""));
  }
  // More runs than attempts is no violation here, only a count: 3 runs with 2 attempts spent give
  // 1 free run.
  if (started > spent) freeRuns_ = started - spent;
}

void Monitor::CheckPoints() {
  const std::string period = World::PeriodAt(world_.serverNowMs());
  long long made = 0;
  int counted = 0;
  // Sums the runs that must be in the current period's total. Runs that never crashed are left
  // out, and blind ones are left to the list of scores that may or may not count.
  for (const RunRecord& run : runs_) {
    if (run.ended && run.period == period && !run.blind && period != "after") {
      made += run.score;
      ++counted;
    }
  }
  // Runs that ended right before this period began may have been counted in it.
  std::vector<int> either;
  for (const RunRecord& run : runs_) {
    if (run.ended && run.atBoundary && run.period != period && run.score > 0) either.push_back(run.score);
    if (run.ended && run.blind && run.period == period && run.score > 0) either.push_back(run.score);
    // After the tournament's end no period runs: a run ending then counts in none; what the
    // server keeps for "after" is no rating (a run ended online may still have sent it there).
    if (run.ended && run.period == "after" && period == "after" && run.score > 0) either.push_back(run.score);
  }
  const int held = world_.ServerScore();
  bool matches = held == made;
  // Each bit of mask says whether one uncertain score is added. With made at 120 and uncertain
  // scores 30 and 50, masks 1 to 3 give 150, 170 and 200, so the server may hold any of these or
  // 120. At most nine scores are tried, which is 511 sums; with ten or more, only the plain total
  // is accepted.
  for (std::size_t mask = 1; !matches && either.size() < 10 && mask < (std::size_t{1} << either.size());
       ++mask) {
    long long with = made;
    for (std::size_t i = 0; i < either.size(); ++i) {
      if (mask & (std::size_t{1} << i)) with += either[i];
    }
    matches = held == with;
  }
  if (!matches) {
    Report("points", "the server holds " + std::to_string(held) + " points for this period; its " +
                         std::to_string(counted) + " runs made " + std::to_string(made));
  }
}

}  // namespace explorer
