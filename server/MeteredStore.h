/*
 * Wraps another store and records, for each commit that succeeds, how many writes it carried and
 * how long it took. Write calls run inside Timed, which starts a clock, calls the inner store and
 * then reports to the shared metrics object; loads and lookups are forwarded untimed. The wrapper
 * keeps no records of its own, so results and exceptions are those of the inner store.
 */
#pragma once

#include <chrono>
#include <memory>

#include "server/Metrics.h"
#include "server/Store.h"

namespace server {

// A store that counts its commits for `/metrics`: a group commit is one commit of all its writes,
// every single write one commit of one, each timed from the call to its return (the disk's sync
// included). Reads pass straight on.
class MeteredStore final : public Store {
 public:
  // Takes over the inner store but only refers to `metrics`, which must outlive this object.
  MeteredStore(std::unique_ptr<Store> inner, Metrics& metrics)
      : inner_(std::move(inner)), metrics_(metrics) {}

  // Five writes in one call count as one commit of size 5, not five commits. An empty list that
  // succeeds still counts, with size 0.
  void Commit(const std::vector<StoreWrite>& writes) override {
    Timed([&] { inner_->Commit(writes); }, writes.size());
  }
  std::vector<PlayerRecord> LoadPlayers() override { return inner_->LoadPlayers(); }
  void InsertPlayer(PlayerRecord& player) override {
    Timed([&] { inner_->InsertPlayer(player); });
  }
  void UpdatePlayer(const PlayerRecord& player) override {
    Timed([&] { inner_->UpdatePlayer(player); });
  }
  void Rollover(const std::string& newPeriodId, const std::optional<WinnerRecord>& winner, int64_t atMs,
                const std::optional<PeriodRecord>& finished, int64_t keepCreditsSinceMs) override {
    Timed([&] { inner_->Rollover(newPeriodId, winner, atMs, finished, keepCreditsSinceMs); });
  }
  std::vector<WinnerRecord> Winners() override { return inner_->Winners(); }
  std::vector<PeriodRecord> Periods() override { return inner_->Periods(); }
  // Timed returns nothing, so the result leaves the lambda through `claimed`. A call that claims 0
  // wins is still recorded as a commit.
  int ClaimWins(const std::string& guid, const WinnerClaim& claim) override {
    int claimed = 0;
    Timed([&] { claimed = inner_->ClaimWins(guid, claim); });
    return claimed;
  }
  void PublishQuestions(const QuestionRelease& release) override {
    Timed([&] { inner_->PublishQuestions(release); });
  }
  std::optional<QuestionRelease> LatestQuestions() override { return inner_->LatestQuestions(); }
  std::vector<QuestionRelease> QuestionReleases() override { return inner_->QuestionReleases(); }
  std::optional<std::string> GetMeta(const std::string& key) override { return inner_->GetMeta(key); }
  void SetMeta(const std::string& key, const std::string& value) override {
    Timed([&] { inner_->SetMeta(key, value); });
  }
  void DeleteMeta(const std::string& key) override {
    Timed([&] { inner_->DeleteMeta(key); });
  }
  bool ChangedElsewhere() override { return inner_->ChangedElsewhere(); }
  std::optional<PlayerRecord> LoadPlayerIfNewer(const std::string& guid, int64_t version) override {
    return inner_->LoadPlayerIfNewer(guid, version);
  }
  std::optional<int64_t> ReserveIds(int64_t count) override { return inner_->ReserveIds(count); }

 private:
  // Runs `write` before it returns, so the lambdas above can capture their arguments by reference.
  // An exception from it skips RecordCommit and reaches the caller.
  template <class F>
  void Timed(F&& write, std::size_t writes = 1) {
    const auto start = std::chrono::steady_clock::now();
    write();  // a failed write is no commit
    metrics_.RecordCommit(writes,
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  std::unique_ptr<Store> inner_;
  Metrics& metrics_;
};

}  // namespace server
