// The rules' side of several servers on one database: players written by the others, and a
// period another server ended first.
#include "server/RatingService.h"

#include "server/ServerLog.h"

namespace server {

void RatingService::ApplyStoredPlayers(std::vector<PlayerRecord> players, bool complete) {
  const std::unique_lock lock(mutex_);
  TakeStoredPlayersLocked(players, complete);
}

// The stored records are as of the period running now (whoever ended the last one has reset them).
void RatingService::TakeStoredPlayersLocked(std::vector<PlayerRecord>& players, bool complete) {
  for (PlayerRecord& stored : players) {
    nextPlayerId_ = std::max(nextPlayerId_, stored.id + 1);
    const auto found = players_.find(stored.guid);
    if (found == players_.end()) {
      const int64_t id = stored.id;
      const int64_t score = stored.score;
      const int64_t reachedAt = stored.scoredAtMs;
      std::string guid = stored.guid;
      const auto placed = players_.emplace(std::move(guid), Player{std::move(stored), periodSerial_}).first;
      byId_[id] = &placed->second;
      if (!complete) index_.Set(id, score, reachedAt);
      continue;
    }
    Player& held = found->second;
    // An older row than ours (read before our own write committed) changes nothing.
    if (stored.version < held.record.version) continue;
    if (held.record.id != stored.id) {
      // Not expected (a guid keeps its row), but never leave the index pointing at nothing.
      index_.Remove(held.record.id);
      byId_.erase(held.record.id);
      byId_[stored.id] = &held;
    }
    held.record = std::move(stored);
    held.period = periodSerial_;
    if (!complete) index_.Set(held.record.id, held.record.score, held.record.scoredAtMs);
  }
  if (complete) {
    // One sorted load instead of a move each: a complete read is every player.
    std::vector<RankIndex::Loaded> ranked;
    ranked.reserve(players_.size());
    for (const auto& [guid, player] : players_)
      ranked.push_back({player.record.id, ScoreOf(player),
                        player.period == periodSerial_ ? player.record.scoredAtMs : rolloverAtMs_});
    writer_->Retire(std::make_shared<RankIndex>(std::move(index_)));
    index_ = RankIndex();
    index_.Load(ranked);
  }
}

void RatingService::CatchUp(const std::string& guid) {
  if (!sharesDatabase_) return;
  int64_t known = -1;
  {
    const std::shared_lock lock(mutex_);
    if (const auto held = players_.find(guid); held != players_.end()) known = held->second.record.version;
  }
  // One indexed query on the shared database, thread-safe there; no lock of ours meanwhile.
  // A database that does not answer leaves our copy: reads go on from memory, and changes are
  // refused by the writer's state.
  std::optional<PlayerRecord> stored;
  try {
    stored = store_->LoadPlayerIfNewer(guid, known);
  } catch (const StoreError&) {
    return;
  }
  if (!stored) return;
  std::vector<PlayerRecord> one;
  one.push_back(std::move(*stored));
  const std::unique_lock lock(mutex_);
  TakeStoredPlayersLocked(one, false);
}

void RatingService::RecountWins(const std::string& guid) {
  if (!sharesDatabase_) return;
  {
    const std::shared_lock lock(mutex_);
    const auto it = unclaimedWins_.find(guid);
    if (it == unclaimedWins_.end() || it->second <= 0) return;
  }
  int unclaimed = 0;
  try {
    for (const auto& winner : store_->Winners())
      if (winner.guid == guid && !winner.claim) ++unclaimed;
  } catch (const StoreError&) {
    return;  // as we hold it, while the database does not answer
  }
  const std::unique_lock lock(mutex_);
  if (unclaimed > 0)
    unclaimedWins_[guid] = unclaimed;
  else
    unclaimedWins_.erase(guid);
}

void RatingService::OnPlayerChangedElsewhere(Store& store, int64_t playerId) {
  std::string guid;
  {
    const std::shared_lock lock(mutex_);
    const auto found = byId_.find(playerId);
    if (found == byId_.end()) return;
    guid = found->second->record.guid;
  }
  auto stored = store.LoadPlayerIfNewer(guid, -1);
  if (!stored) return;
  std::vector<PlayerRecord> one;
  one.push_back(std::move(*stored));
  const std::unique_lock lock(mutex_);
  players_.at(guid).record.version = -1;  // ours was decided on an older record: take the stored one
  TakeStoredPlayersLocked(one, false);
}

// Another server registered the same guid first: its row (another id) replaces the one our
// Registration made, which was never stored.
void RatingService::OnPlayerRegisteredElsewhere(PlayerRecord stored) {
  std::vector<PlayerRecord> one;
  one.push_back(std::move(stored));
  const std::unique_lock lock(mutex_);
  if (const auto held = players_.find(one.front().guid); held != players_.end())
    held->second.record.version = -1;
  TakeStoredPlayersLocked(one, false);
}

int64_t RatingService::NextPlayerIdLocked() {
  constexpr int64_t kBlock = 1000;  // the database's id sequence counts in these steps
  if (!sharesDatabase_) return nextPlayerId_++;
  if (idBlockNext_ >= idBlockEnd_) {
    const auto first = store_->ReserveIds(kBlock);
    if (!first) return nextPlayerId_++;
    idBlockNext_ = *first;
    idBlockEnd_ = *first + kBlock;
  }
  return idBlockNext_++;
}

// Another server ended the period first and decided its winner: its outcome (zeroed scores, the
// credits it kept, the winner) is taken as stored, rather than done again here. Our own end of
// it, already in memory, is replaced.
void RatingService::OnPeriodEndedElsewhere(Store& store) {
  std::vector<PlayerRecord> stored = store.LoadPlayers();
  const auto winners = store.Winners();
  const std::unique_lock lock(mutex_);
  TakeStoredPlayersLocked(stored, true);
  unclaimedWins_.clear();
  for (const auto& winner : winners)
    if (!winner.claim) ++unclaimedWins_[winner.guid];
  ServerLog::Info("rating period changed to " + periodId_ + " by another server on the database");
}

}  // namespace server
