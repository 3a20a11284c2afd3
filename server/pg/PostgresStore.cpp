#include "server/pg/PostgresStore.h"

#include <algorithm>
#include <mutex>

#include "server/pg/PgConnection.h"
#include "server/pg/PgPlayerRows.h"
#include "server/pg/PgPool.h"
#include "server/pg/PgSchema.h"
#include "server/pg/PgStoreStatements.h"
#include "server/pg/PgStoreWrites.h"

namespace server::pg {

struct PostgresStore::Impl {
  std::unique_ptr<PgPool> pool;
  std::mutex changesMutex;
  int64_t lastChanges = 0;

  // The change counter moved by one of our own writes: no news, unless someone else's write
  // came between (then the counter jumped by more and the next look reports it).
  void OwnChange(int64_t now) {
    std::lock_guard lock(changesMutex);
    if (now == lastChanges + 1) lastChanges = now;
  }

  // One transaction of `write`; with `seen`, the change counter moves in it too.
  template <class F>
  void Write(bool seen, F&& write) {
    auto c = pool->Acquire();
    const int64_t now = c->Transaction([&]() -> int64_t {
      write(*c);
      return seen ? Run(*c, kBumpChanges).Int(0, 0) : 0;
    });
    if (seen) OwnChange(now);
  }
};

PostgresStore::PostgresStore(const std::string& url, PostgresOptions options)
    : impl_(std::make_unique<Impl>()) {
  {
    PgConnection first(url, options.connectTimeoutMs);
    Migrate(first);
  }
  impl_->pool = std::make_unique<PgPool>(url, options.poolSize, options.connectTimeoutMs, PrepareStoreSql);
  auto c = impl_->pool->Acquire();
  impl_->lastChanges = Run(*c, kReadChanges).Int(0, 0);
}

PostgresStore::~PostgresStore() = default;

std::vector<PlayerRecord> PostgresStore::LoadPlayers() {
  auto c = impl_->pool->Acquire();
  return ReadAllPlayers(*c);
}

void PostgresStore::Commit(const std::vector<StoreWrite>& writes) {
  if (writes.empty()) return;
  const bool seen = std::any_of(writes.begin(), writes.end(), SeenByOthers);
  try {
    impl_->Write(seen, [&](PgConnection& c) { CommitWrites(c, writes); });
  } catch (const PgError& e) {
    ThrowIfChangedElsewhere(e);
    ThrowIfRegisteredElsewhere(e);
    throw;
  }
}

void PostgresStore::InsertPlayer(PlayerRecord& p) {
  int64_t id = 0;
  try {
    impl_->Write(false, [&](PgConnection& c) { id = InsertPlayerRow(c, p); });
  } catch (const PgError& e) {
    ThrowIfRegisteredElsewhere(e);
    throw;
  }
  p.id = id;
}

void PostgresStore::UpdatePlayer(const PlayerRecord& p) {
  try {
    impl_->Write(false, [&](PgConnection& c) { UpdatePlayerRow(c, p); });
  } catch (const PgError& e) {
    ThrowIfChangedElsewhere(e);
    throw;
  }
}

void PostgresStore::Rollover(const std::string& newPeriodId, const std::optional<WinnerRecord>& winner,
                             int64_t atMs, const std::optional<PeriodRecord>& finished,
                             int64_t keepCreditsSinceMs) {
  impl_->Write(true, [&](PgConnection& c) {
    EndPeriod(c, RolloverWrite{newPeriodId, winner, atMs, finished, keepCreditsSinceMs});
  });
}

std::vector<WinnerRecord> PostgresStore::Winners() {
  auto c = impl_->pool->Acquire();
  const PgResult rows = Run(*c, kSelectWinners);
  std::vector<WinnerRecord> winners;
  for (int r = 0; r < rows.Rows(); ++r) {
    WinnerRecord w;
    w.id = rows.Int(r, 0);
    w.period = rows.Int(r, 1);
    w.playerId = rows.Int(r, 2);
    w.guid = rows.Text(r, 3);
    w.score = rows.Int(r, 4);
    w.decidedAtMs = rows.Int(r, 5);
    if (!rows.IsNull(r, 6))
      w.claim = WinnerClaim{rows.Bytes(r, 7), rows.Bytes(r, 8), rows.Bytes(r, 9), rows.Int(r, 6)};
    winners.push_back(std::move(w));
  }
  return winners;
}

std::vector<PeriodRecord> PostgresStore::Periods() {
  auto c = impl_->pool->Acquire();
  std::vector<PeriodRecord> periods;
  c->Transaction(
      [&] {
        const PgResult rows = Run(*c, kSelectPeriods);
        for (int r = 0; r < rows.Rows(); ++r) {
          PeriodRecord p;
          p.id = rows.Int(r, 0);
          p.startMs = rows.Int(r, 1);
          p.endMs = rows.Int(r, 2);
          p.players = rows.Int(r, 3);
          periods.push_back(std::move(p));
        }
        const PgResult places = Run(*c, kSelectPlaces);
        AttachToParents(places, periods.begin(), periods.end(), [&](PeriodRecord& period, int r) {
          period.top.push_back(PeriodPlace{static_cast<int>(places.Int(r, 1)), places.Int(r, 2),
                                           places.Text(r, 3), places.Bytes(r, 4), places.Int(r, 5)});
        });
      },
      "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  return periods;
}

int PostgresStore::ClaimWins(const std::string& guid, const WinnerClaim& claim) {
  auto c = impl_->pool->Acquire();
  return ClaimWinsRow(*c, guid, claim);
}

void PostgresStore::PublishQuestions(const QuestionRelease& release) {
  impl_->Write(true, [&](PgConnection& c) { PublishQuestionsRow(c, release); });
}

std::optional<QuestionRelease> PostgresStore::LatestQuestions() {
  auto c = impl_->pool->Acquire();
  const PgResult rows = Run(*c, kLatestQuestions);
  if (rows.Rows() == 0) return std::nullopt;
  return QuestionRelease{static_cast<int>(rows.Int(0, 0)), rows.Text(0, 1), rows.Int(0, 2)};
}

std::vector<QuestionRelease> PostgresStore::QuestionReleases() {
  auto c = impl_->pool->Acquire();
  const PgResult rows = Run(*c, kAllQuestions);
  std::vector<QuestionRelease> releases;
  for (int r = 0; r < rows.Rows(); ++r)
    releases.push_back(QuestionRelease{static_cast<int>(rows.Int(r, 0)), rows.Text(r, 1), rows.Int(r, 2)});
  return releases;
}

std::optional<std::string> PostgresStore::GetMeta(const std::string& key) {
  auto c = impl_->pool->Acquire();
  const PgResult rows = Run(*c, kGetMeta, Params().Text(key));
  if (rows.Rows() == 0) return std::nullopt;
  return rows.Text(0, 0);
}

void PostgresStore::SetMeta(const std::string& key, const std::string& value) {
  impl_->Write(true, [&](PgConnection& c) { SetMetaRow(c, key, value); });
}

void PostgresStore::DeleteMeta(const std::string& key) {
  impl_->Write(true, [&](PgConnection& c) { SetMetaRow(c, key, std::nullopt); });
}

std::optional<int64_t> PostgresStore::ReserveIds(int64_t count) {
  // The id sequence counts in steps of 1000 (migrations/002): one value of it is a block.
  if (count > 1000) throw StoreError("a block of player ids is at most 1000");
  auto c = impl_->pool->Acquire();
  return c->Transaction([&] {
    // One server at a time: ids given before by a server alone may lie beyond the sequence.
    c->Exec("SELECT pg_advisory_xact_lock(hashtext('zumi players_ids'))");
    int64_t first = c->Exec("SELECT nextval('players_ids')").Int(0, 0);
    const int64_t highest = c->Exec("SELECT coalesce(max(id), 0) FROM players").Int(0, 0);
    if (first <= highest) {
      c->ExecParams("SELECT setval('players_ids', $1)", Params().Int(highest));
      first = c->Exec("SELECT nextval('players_ids')").Int(0, 0);
    }
    return first;
  });
}

std::optional<PlayerRecord> PostgresStore::LoadPlayerIfNewer(const std::string& guid, int64_t version) {
  auto c = impl_->pool->Acquire();
  auto found = c->Transaction(
      [&] { return ReadPlayers(*c, "guid = $1 AND version > $2", Params().Text(guid).Int(version)); },
      "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

bool PostgresStore::ChangedElsewhere() {
  int64_t now = 0;
  {
    auto c = impl_->pool->Acquire();
    now = Run(*c, kReadChanges).Int(0, 0);
  }
  std::lock_guard lock(impl_->changesMutex);
  const bool changed = now != impl_->lastChanges;
  impl_->lastChanges = now;
  return changed;
}

}  // namespace server::pg
