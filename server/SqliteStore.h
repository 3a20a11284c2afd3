#pragma once

#include <filesystem>
#include <memory>

#include "server/Store.h"

namespace server {

// The default store: one SQLite file in WAL mode with synchronous=FULL, so a write has reached
// the disk before the call returns. Every query is a prepared statement.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::filesystem::path& file);
  ~SqliteStore() override;

  void Commit(const std::vector<StoreWrite>& writes) override;
  std::vector<PlayerRecord> LoadPlayers() override;
  void InsertPlayer(PlayerRecord& player) override;
  void UpdatePlayer(const PlayerRecord& player) override;
  void Rollover(const std::string& newPeriodId, const std::optional<WinnerRecord>& winner, int64_t atMs,
                const std::optional<PeriodRecord>& finished, int64_t keepCreditsSinceMs) override;
  std::vector<WinnerRecord> Winners() override;
  std::vector<PeriodRecord> Periods() override;
  int ClaimWins(const std::string& guid, const WinnerClaim& claim) override;
  void PublishQuestions(const QuestionRelease& release) override;
  std::optional<QuestionRelease> LatestQuestions() override;
  std::vector<QuestionRelease> QuestionReleases() override;
  std::optional<std::string> GetMeta(const std::string& key) override;
  void SetMeta(const std::string& key, const std::string& value) override;
  void DeleteMeta(const std::string& key) override;
  bool ChangedElsewhere() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
