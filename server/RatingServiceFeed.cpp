// The rules' side of several servers on one database: players written by the others, and a
// period another server ended first.
#include "server/RatingService.h"

#include "server/ServerLog.h"

namespace server {

void RatingService::ApplyStoredPlayers(std::vector<PlayerRecord> players, bool complete) {
    const std::lock_guard lock(mutex_);
    TakeStoredPlayersLocked(players, complete);
}

void RatingService::TakeStoredPlayersLocked(std::vector<PlayerRecord>& players, bool complete) {
    for (PlayerRecord& stored : players) {
        const auto found = players_.find(stored.guid);
        if (found == players_.end()) {
            const int64_t id = stored.id;
            const int64_t score = stored.score;
            const int64_t reachedAt = stored.scoredAtMs;
            std::string guid = stored.guid;
            const auto placed = players_.emplace(std::move(guid), std::move(stored)).first;
            byId_[id] = &placed->second;
            if (!complete) index_.Set(id, score, reachedAt);
            continue;
        }
        PlayerRecord& held = found->second;
        if (held.id != stored.id) {
            // Not expected (a guid keeps its row), but never leave the index pointing at nothing.
            index_.Remove(held.id);
            byId_.erase(held.id);
            byId_[stored.id] = &held;
        }
        held = std::move(stored);
        if (!complete) index_.Set(held.id, held.score, held.scoredAtMs);
    }
    if (complete) {
        // One sorted load instead of a move each: a complete read is every player.
        std::vector<RankIndex::Loaded> ranked;
        ranked.reserve(players_.size());
        for (const auto& [guid, player] : players_) ranked.push_back({player.id, player.score, player.scoredAtMs});
        index_.Load(std::move(ranked));
    }
}

void RatingService::TakePeriodEndedElsewhereLocked(const PeriodInfo& current) {
    // Another server ended the period first and decided its winner: take its outcome (zeroed
    // scores, the credits it kept, the winner) as stored, rather than doing it again here.
    periodId_ = current.id;
    plannedEndMs_ = current.endMs;
    std::vector<PlayerRecord> stored = store_->LoadPlayers();
    TakeStoredPlayersLocked(stored, true);
    unclaimedWins_.clear();
    for (const auto& winner : store_->Winners())
        if (!winner.claim) ++unclaimedWins_[winner.guid];
    ServerLog::Info("rating period changed to " + current.id + " by another server on the database");
}

}  // namespace server
