// Rating periods: which one runs, and its end (the winner, the final table, every score from zero).
#include "server/RatingService.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

#include "server/ServerLog.h"

namespace server {
namespace {
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr int64_t kAlways = std::numeric_limits<int64_t>::min();
}  // namespace

RatingService::PeriodInfo RatingService::PeriodAt(int64_t now) const { return PeriodUnder(rules_, now); }

RatingService::PeriodInfo RatingService::PeriodUnder(const LiveRules& rules, int64_t now) {
  PeriodInfo info;
  const int64_t start = rules.tournamentStartMs;
  if (now < start) {
    info.id = "before";
    info.endMs = start;
    return info;
  }
  if (rules.tournamentEndMs && now >= *rules.tournamentEndMs) {
    info.id = "after";
    info.ended = true;
    return info;
  }
  const int64_t k = FloorDiv(now - start, rules.periodMs);
  const int64_t periodStart = start + k * rules.periodMs;
  info.id = "p:" + std::to_string(periodStart);
  info.inTournament = true;
  info.endMs = periodStart + rules.periodMs;
  if (rules.tournamentEndMs) info.endMs = std::min(info.endMs, *rules.tournamentEndMs);
  return info;
}

RatingService::PeriodNow RatingService::NowOf(const PeriodInfo& info, int64_t now) {
  PeriodNow p;
  p.nowMs = now;
  if (info.id == "before") {
    p.state = PeriodNow::State::Before;
    p.endMs = info.endMs;
  } else if (info.ended) {
    p.state = PeriodNow::State::After;
  } else {
    p.state = PeriodNow::State::Running;
    p.startMs = std::stoll(info.id.substr(2));
    p.endMs = info.endMs;
  }
  p.leftMs = p.state == PeriodNow::State::After ? 0 : std::max<int64_t>(0, p.endMs - now);
  return p;
}

// Every call passes here: inside the running period's span it costs two loads, and only a call
// past its end takes the lock alone to end it.
void RatingService::KeepPeriod(int64_t now) {
  if (now >= periodFromMs_.load(std::memory_order_acquire) &&
      now < periodUntilMs_.load(std::memory_order_acquire))
    return;
  const std::unique_lock lock(mutex_);
  AdvanceLocked(now);
}

void RatingService::ForgetPeriodSpanLocked() {
  periodFromMs_.store(kNever, std::memory_order_release);
  periodUntilMs_.store(kAlways, std::memory_order_release);
}

void RatingService::AdvanceLocked(int64_t now) {
  if (now >= periodFromMs_.load(std::memory_order_relaxed) &&
      now < periodUntilMs_.load(std::memory_order_relaxed))
    return;
  const PeriodInfo current = PeriodAt(now);
  if (current.id != periodId_) RollOverLocked(current, now);
  // Its end as planned now; a later change of the rules may cut it, and then this is what it
  // was meant to be.
  plannedEndMs_ = current.endMs;
  int64_t from = kAlways;
  int64_t until = kNever;
  if (current.ended) {
    from = rules_.tournamentEndMs.value_or(kAlways);
  } else if (current.inTournament) {
    from = std::stoll(current.id.substr(2));
    until = current.endMs;
  } else {
    until = current.endMs;  // the tournament's start
  }
  periodFromMs_.store(from, std::memory_order_release);
  periodUntilMs_.store(until, std::memory_order_release);
}

// The period's end, as one queued write. In memory it costs the rank index's reset, a pass over
// memory at a few gigabytes a second: the players' records keep their old scores, which count as
// zero from now on (Player::period), and are brought up to date when next changed.
void RatingService::RollOverLocked(const PeriodInfo& next, int64_t now) {
  const auto started = std::chrono::steady_clock::now();
  std::optional<WinnerRecord> winner;
  std::optional<PeriodRecord> finished;
  if (periodId_.rfind("p:", 0) == 0) {
    finished = FinishedPeriodLocked(std::stoll(periodId_.substr(2)), now);
    if (const PeriodPlace* first = finished->Winner()) {
      winner = WinnerRecord{};
      winner->period = finished->startMs;
      winner->playerId = first->playerId;
      winner->guid = first->guid;
      winner->score = first->score;
      winner->decidedAtMs = now;
    }
  }
  // Runs that may still be going on bring their points into the new period; older credits go.
  const int64_t keepCreditsSince = now - plausibility_.LongestRunMs(QuestionsPerRunLocked());
  writer_->Queue(RolloverWrite{next.id, winner, now, finished, keepCreditsSince}, {});
  periodId_ = next.id;
  ++periodSerial_;
  keepCreditsSince_.push_back(keepCreditsSince);
  rolloverAtMs_ = now;
  // The old index is freed on the writer's thread, not under the lock.
  writer_->Retire(index_.ResetAll(now));
  if (winner) ++unclaimedWins_[winner->guid];
  const auto tookUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
          .count();
  const std::string took = " (" + std::to_string(tookUs) + " us in memory)";
  if (winner)
    ServerLog::Info("rating period ended; the winner scored " + std::to_string(winner->score) + took);
  else
    ServerLog::Info("rating period changed to " + next.id + " with no winner" + took);
}

PeriodRecord RatingService::FinishedPeriodLocked(int64_t startMs, int64_t now) const {
  PeriodRecord record;
  record.startMs = startMs;
  // Its planned end, unless the operator cut it short (a new start, end or length) or it is
  // ending late because the server was down at the time. The plan is the one of the rules it
  // ran under, not of the rules that end it.
  int64_t plannedEnd = startMs + rules_.periodMs;
  if (rules_.tournamentEndMs) plannedEnd = std::min(plannedEnd, *rules_.tournamentEndMs);
  if (plannedEndMs_) plannedEnd = *plannedEndMs_;
  record.endMs = std::max(startMs, std::min(now, plannedEnd));
  record.players = static_cast<int64_t>(players_.size());
  // Ten look-ups, however many players: the console asks for this every few seconds.
  const auto top = index_.Top(10);
  for (std::size_t i = 0; i < top.size(); ++i) {
    if (top[i].score <= 0) continue;  // a player who never scored has no place to keep
    const auto found = byId_.find(top[i].playerId);
    if (found == byId_.end()) continue;
    const PlayerRecord& player = found->second->record;
    record.top.push_back(
        PeriodPlace{static_cast<int>(i + 1), player.id, player.guid, player.name, top[i].score});
  }
  return record;
}

LiveRules RatingService::RulesAfter(const TournamentChange& change) const {
  LiveRules after = rules_;
  after.tournamentStartMs = change.startMs;
  after.tournamentEndMs = change.endMs;
  if (change.periodMs) after.periodMs = *change.periodMs;
  return after;
}

RatingService::PeriodNow RatingService::CurrentPeriod() {
  const int64_t now = clock_->NowMs();
  KeepPeriod(now);
  const std::shared_lock lock(mutex_);
  return NowOf(PeriodAt(now), now);
}

std::vector<PeriodPlace> RatingService::TopTen() {
  const int64_t now = clock_->NowMs();
  KeepPeriod(now);
  const std::shared_lock lock(mutex_);
  return FinishedPeriodLocked(0, now).top;
}

RatingService::TournamentPreview RatingService::PreviewTournament(const TournamentChange& change) {
  if (change.endMs && *change.endMs <= change.startMs)
    throw std::invalid_argument("the tournament must end after it starts");
  if (change.periodMs && (*change.periodMs < 1000 || *change.periodMs > 1'000'000'000'000LL))
    throw std::invalid_argument("a rating period lasts from 1 second to 1000000000 seconds");
  const int64_t now = clock_->NowMs();
  KeepPeriod(now);
  const std::shared_lock lock(mutex_);
  TournamentPreview preview;
  preview.before = rules_;
  preview.after = RulesAfter(change);
  const PeriodInfo was = PeriodAt(now);
  const PeriodInfo will = PeriodUnder(preview.after, now);
  preview.nowBefore = NowOf(was, now);
  preview.nowAfter = NowOf(will, now);
  preview.endsRunningPeriod = was.id != will.id;
  if (preview.endsRunningPeriod && was.inTournament) {
    const auto top = FinishedPeriodLocked(0, now).top;
    if (!top.empty()) preview.winner = top.front();
  }
  return preview;
}

}  // namespace server
