/*
 * Keeps players, winners, periods, question releases and key-value metadata in plain containers
 * that last as long as the object. Commit passes each write of a batch to the matching Apply
 * overload, which calls the same public method a direct caller would use. Only Commit rolls back;
 * a direct call changes the containers at once. A player's id is its index in the vector plus one,
 * so players must never be removed or reordered.
 */
#pragma once
// The server's storage held in memory, for the fuzz targets that run the real rules many
// thousands of times a second with no file behind them.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "server/Store.h"

namespace fuzzing {

class MemoryStore final : public server::Store {
 public:
  // All or nothing, as a transaction.
  void Commit(const std::vector<server::StoreWrite>& writes) override {
    // Copies all five containers before the first write. A new container must join both this tuple
    // and the tie below, or a failed batch would leave it changed.
    const auto saved = std::make_tuple(players_, winners_, periods_, releases_, meta_);
    try {
      for (const auto& write : writes) std::visit([this](const auto& w) { Apply(w); }, write);
    } catch (...) {
      std::tie(players_, winners_, periods_, releases_, meta_) = saved;
      throw;
    }
  }
  std::vector<server::PlayerRecord> LoadPlayers() override { return players_; }
  // Ids are 1, 2, 3, ... in order (the rules give them so).
  void InsertPlayer(server::PlayerRecord& player) override {
    // Id 0 asks for the next one. With two players stored, 0 and 3 are accepted, while 2 or 4
    // throws, which inside Commit undoes the whole batch.
    if (player.id != 0 && player.id != static_cast<int64_t>(players_.size()) + 1)
      throw server::StoreError("player ids are given in order here");
    player.id = static_cast<int64_t>(players_.size()) + 1;
    players_.push_back(player);
  }
  void UpdatePlayer(const server::PlayerRecord& player) override {
    // An id outside the stored range changes nothing and raises no error.
    if (player.id >= 1 && player.id <= static_cast<int64_t>(players_.size()))
      players_[player.id - 1] = player;
  }
  void Rollover(const std::string& newPeriodId, const std::optional<server::WinnerRecord>& winner,
                int64_t atMs, const std::optional<server::PeriodRecord>& finished,
                int64_t keepCreditsSinceMs) override {
    if (finished) {
      periods_.push_back(*finished);
      // Numbered by the size after the push, so the first period gets 1 whatever id the caller
      // passed.
      periods_.back().id = static_cast<int64_t>(periods_.size());
    }
    if (winner) winners_.push_back(*winner);
    for (auto& player : players_) {
      player.score = 0;
      player.scoredAtMs = atMs;
      // The cutoff is lowered per player so that the newest credit survives. With a cutoff of 100,
      // credits from 40 and 70 give 70, so only 40 goes; credits from 40 and 120 leave it at 100.
      int64_t keepSince = keepCreditsSinceMs;
      if (!player.credits.empty()) {
        int64_t newest = player.credits.front().startedAtMs;
        for (const auto& c : player.credits) newest = std::max(newest, c.startedAtMs);
        keepSince = std::min(keepSince, newest);
      }
      std::erase_if(player.credits, [&](const server::RunCredit& c) { return c.startedAtMs < keepSince; });
    }
    meta_["period"] = newPeriodId;
  }
  std::vector<server::WinnerRecord> Winners() override { return winners_; }
  std::vector<server::PeriodRecord> Periods() override { return periods_; }
  int ClaimWins(const std::string& guid, const server::WinnerClaim& claim) override {
    int covered = 0;
    for (auto& winner : winners_)
      if (winner.guid == guid && !winner.claim) {
        winner.claim = claim;
        ++covered;
      }
    return covered;
  }
  void PublishQuestions(const server::QuestionRelease& release) override { releases_.push_back(release); }
  std::optional<server::QuestionRelease> LatestQuestions() override {
    return releases_.empty() ? std::nullopt : std::optional<server::QuestionRelease>(releases_.back());
  }
  std::vector<server::QuestionRelease> QuestionReleases() override { return releases_; }
  std::optional<std::string> GetMeta(const std::string& key) override {
    const auto it = meta_.find(key);
    return it == meta_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void SetMeta(const std::string& key, const std::string& value) override { meta_[key] = value; }
  void DeleteMeta(const std::string& key) override { meta_.erase(key); }
  bool ChangedElsewhere() override { return false; }

 private:
  void Apply(const server::PlayerWrite& w) {
    // InsertPlayer assigns the id in place and the write is const, so it works on a copy; the
    // batch itself never shows the new id.
    server::PlayerRecord player = w.player;
    if (w.insert)
      InsertPlayer(player);
    else
      UpdatePlayer(player);
  }
  void Apply(const server::RolloverWrite& w) {
    Rollover(w.newPeriodId, w.winner, w.atMs, w.finished, w.keepCreditsSinceMs);
  }
  void Apply(const server::ClaimWrite& w) { ClaimWins(w.guid, w.claim); }
  void Apply(const server::MetaWrite& w) {
    if (w.value)
      SetMeta(w.key, *w.value);
    else
      DeleteMeta(w.key);
  }
  void Apply(const server::QuestionsWrite& w) { PublishQuestions(w.release); }

  std::vector<server::PlayerRecord> players_;
  std::vector<server::WinnerRecord> winners_;
  std::vector<server::PeriodRecord> periods_;
  std::vector<server::QuestionRelease> releases_;
  std::map<std::string, std::string> meta_;
};

}  // namespace fuzzing
