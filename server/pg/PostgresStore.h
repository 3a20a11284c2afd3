#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Store.h"

namespace server::pg {

class PgPool;

struct PostgresOptions {
  int poolSize = 4;
  int64_t connectTimeoutMs = 5000;
};

// The store on PostgreSQL (or an engine that speaks its protocol and SQL): the schema of
// migrations/ applied at start, every query a prepared statement, connections from a pool, each
// write one transaction committed before the call returns. Safe to call from several threads.
class PostgresStore final : public Store {
 public:
  // `url`: postgresql://USER:PASSWORD@HOST:PORT/DATABASE. Throws StoreError when the database
  // cannot be reached or migrated (the message never holds the password).
  PostgresStore(const std::string& url, PostgresOptions options = {});
  ~PostgresStore() override;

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
  // Several servers share the database: one query on the player's row by its guid.
  std::optional<PlayerRecord> LoadPlayerIfNewer(const std::string& guid, int64_t version) override;
  std::optional<int64_t> ReserveIds(int64_t count) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server::pg
