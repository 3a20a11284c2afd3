#include "server/pg/PostgresStore.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <mutex>
#include <string_view>
#include <variant>

#include "server/pg/PgConnection.h"
#include "server/pg/PgPlayerRows.h"
#include "server/pg/PgPool.h"
#include "server/pg/PgSchema.h"

namespace server::pg {
namespace {

// Every statement of the store, prepared on each connection of the pool.
enum Sql {
  kInsertPlayer,
  kInsertNextPlayer,
  kUpdatePlayer,
  kDeleteCredits,
  kInsertCredit,
  kResetScores,
  kPruneCredits,
  kInsertWinner,
  kSelectWinners,
  kClaimWins,
  kInsertPeriod,
  kInsertPlace,
  kSelectPeriods,
  kSelectPlaces,
  kInsertQuestions,
  kLatestQuestions,
  kAllQuestions,
  kGetMeta,
  kSetMeta,
  kDeleteMeta,
  kBumpChanges,
  kReadChanges,
  kSqlCount
};

constexpr std::array<const char*, kSqlCount> kStatements = {
    "INSERT INTO players(id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, ad_credits, "
    "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
    // Without an id given, the sequence's next; one the rules gave already gives no row (try the
    // next), while an identifier taken is an error as ever.
    "INSERT INTO players(id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, ad_credits, "
    "created_at) VALUES (nextval('players_ids'), $1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
    "ON CONFLICT (id) DO NOTHING RETURNING id",
    // Only over the version the rules decided on; else the statement fails (zumi_changed_elsewhere,
    // migrations/002), in a pipeline too, and the commit with it.
    "WITH updated AS (UPDATE players SET name = $1, score = $2, scored_at = $3, attempts = $4, attempts_stamp = $5, "
    "ad_attempts = $6, ad_day = $7, ad_credits = $8 WHERE id = $9 AND version = $10 RETURNING id) "
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM updated) THEN 1 ELSE zumi_changed_elsewhere($9) END",
    "DELETE FROM run_credits WHERE player_id = $1",
    "INSERT INTO run_credits(player_id, position, started_at, fixed_points) VALUES ($1, $2, $3, $4)",
    "UPDATE players SET score = 0, scored_at = $1",
    // A player's newest run (and those started with it) stays whatever its age: a phone asleep may
    // still deliver its points.
    "DELETE FROM run_credits WHERE started_at < $1 AND started_at < "
    "(SELECT MAX(n.started_at) FROM run_credits n WHERE n.player_id = run_credits.player_id)",
    "INSERT INTO winners(period, player_id, guid, score, decided_at) VALUES ($1, $2, $3, $4, $5)",
    "SELECT id, period, player_id, guid, score, decided_at, claimed_at, claim_name, claim_city, claim_number "
    "FROM winners ORDER BY period, id",
    "UPDATE winners SET claimed_at = $1, claim_name = $2, claim_city = $3, claim_number = $4 "
    "WHERE guid = $5 AND claimed_at IS NULL",
    "INSERT INTO periods(started_at, ended_at, players) VALUES ($1, $2, $3) RETURNING id",
    "INSERT INTO period_places(period_id, place, player_id, guid, name, score) VALUES ($1, $2, $3, $4, $5, $6)",
    "SELECT id, started_at, ended_at, players FROM periods ORDER BY id",
    "SELECT period_id, place, player_id, guid, name, score FROM period_places ORDER BY period_id, place",
    "INSERT INTO questions(version, plain, published_at) VALUES ($1, $2, $3)",
    "SELECT version, plain, published_at FROM questions ORDER BY version DESC LIMIT 1",
    "SELECT version, plain, published_at FROM questions ORDER BY version",
    "SELECT value FROM meta WHERE key = $1",
    "INSERT INTO meta(key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
    "DELETE FROM meta WHERE key = $1",
    "UPDATE changes SET version = version + 1 WHERE id = 1 RETURNING version",
    "SELECT version FROM changes WHERE id = 1",
};

// A player's update over a version that is no longer stored fails with this (migrations/002).
void ThrowIfChangedElsewhere(const PgError& e) {
  if (e.sqlState != "ZU001") return;
  const std::string what = e.what();
  static constexpr std::string_view kMark = "zumi-player-changed:";
  const auto at = what.find(kMark);
  const int64_t id = at == std::string::npos ? 0 : std::atoll(what.c_str() + at + kMark.size());
  throw PlayerChangedElsewhere("the player was written by another server meanwhile", id);
}

// A new player whose guid another server stored first breaks the guid's unique key.
void ThrowIfRegisteredElsewhere(const PgError& e) {
  if (e.sqlState == "23505" && e.constraint == "players_guid_key")
    throw PlayerRegisteredElsewhere("the player was registered by another server meanwhile");
}

std::string Name(Sql sql) { return "zumi_" + std::to_string(static_cast<int>(sql)); }

void PrepareAll(PgConnection& connection) {
  for (int i = 0; i < kSqlCount; ++i) connection.Prepare(Name(static_cast<Sql>(i)), kStatements[i]);
}

PgResult Run(PgConnection& connection, Sql sql, const Params& params = {}) {
  return connection.Run(Name(sql), params);
}

void WriteCredits(PgConnection& c, const PlayerRecord& p) {
  Run(c, kDeleteCredits, Params().Int(p.id));
  int position = 0;
  for (const RunCredit& credit : p.credits)
    Run(c, kInsertCredit,
        Params().Int(p.id).Int(position++).Int(credit.startedAtMs).OptInt(credit.fixedPoints));
}

int64_t Insert(PgConnection& c, const PlayerRecord& p) {
  PlayerRecord withId = p;
  Params values;
  if (p.id > 0) values.Int(p.id);
  values.Text(p.guid)
      .Bytes(p.name)
      .Int(p.score)
      .Int(p.scoredAtMs)
      .Int(p.attempts)
      .Int(p.attemptsStampMs)
      .Int(p.adAttempts)
      .Int(p.adDay)
      .Int(p.adCredits)
      .Int(p.createdAtMs);
  if (p.id > 0) {
    Run(c, kInsertPlayer, values);
  } else {
    for (int attempt = 0;; ++attempt) {
      const PgResult row = Run(c, kInsertNextPlayer, values);
      if (row.Rows() == 1) {
        withId.id = row.Int(0, 0);
        break;
      }
      if (attempt >= 1000) throw StoreError("database error: no free player id after 1000 tries");
    }
  }
  if (!withId.credits.empty()) WriteCredits(c, withId);
  return withId.id;
}

void Update(PgConnection& c, const PlayerRecord& p) {
  Run(c, kUpdatePlayer,
      Params()
          .Bytes(p.name)
          .Int(p.score)
          .Int(p.scoredAtMs)
          .Int(p.attempts)
          .Int(p.attemptsStampMs)
          .Int(p.adAttempts)
          .Int(p.adDay)
          .Int(p.adCredits)
          .Int(p.id)
          .Int(p.version));
  WriteCredits(c, p);
}

void Roll(PgConnection& c, const RolloverWrite& r) {
  // Every server on the database sees the period end at the same moment and tries to end it:
  // the lock on the period's row puts the tries one after another, and all but the first find
  // the new period recorded and write nothing. So a period ends, and its winner is chosen, once.
  const PgResult recorded = c.Exec("SELECT value FROM meta WHERE key = 'period' FOR UPDATE");
  if (recorded.Rows() > 0 && recorded.Text(0, 0) == r.newPeriodId)
    throw PeriodEndedElsewhere("the period was ended by another server on the database");
  // Every score at once: one "all" on the change feed instead of one note a player.
  c.Exec("SET LOCAL zumi.bulk = 'on'");
  c.Exec("SELECT pg_notify('zumi_players', 'all')");
  if (r.finished) {
    const int64_t periodId =
        Run(c, kInsertPeriod,
            Params().Int(r.finished->startMs).Int(r.finished->endMs).Int(r.finished->players))
            .Int(0, 0);
    for (const auto& place : r.finished->top)
      Run(c, kInsertPlace,
          Params()
              .Int(periodId)
              .Int(place.place)
              .Int(place.playerId)
              .Text(place.guid)
              .Bytes(place.name)
              .Int(place.score));
  }
  if (r.winner)
    Run(c, kInsertWinner,
        Params()
            .Int(r.winner->period)
            .Int(r.winner->playerId)
            .Text(r.winner->guid)
            .Int(r.winner->score)
            .Int(r.winner->decidedAtMs));
  Run(c, kResetScores, Params().Int(r.atMs));
  Run(c, kPruneCredits, Params().Int(r.keepCreditsSinceMs));
  Run(c, kSetMeta, Params().Text("period").Text(r.newPeriodId));
  // Writes after it in the same commit count and notify as usual.
  c.Exec("SET LOCAL zumi.bulk = 'off'");
}

int Claim(PgConnection& c, const std::string& guid, const WinnerClaim& claim) {
  return static_cast<int>(
      Run(c, kClaimWins,
          Params().Int(claim.claimedAtMs).Bytes(claim.name).Bytes(claim.city).Bytes(claim.number).Text(guid))
          .Affected());
}

void SetMetaValue(PgConnection& c, const std::string& key, const std::optional<std::string>& value) {
  if (value)
    Run(c, kSetMeta, Params().Text(key).Text(*value));
  else
    Run(c, kDeleteMeta, Params().Text(key));
}

void Publish(PgConnection& c, const QuestionRelease& release) {
  Run(c, kInsertQuestions, Params().Int(release.version).Text(release.plainJson).Int(release.publishedAtMs));
}

// Writes every server on the database must notice (ChangedElsewhere): the operator's values,
// question lists, a period's end.
bool SeenByOthers(const StoreWrite& write) {
  return !std::holds_alternative<PlayerWrite>(write) && !std::holds_alternative<ClaimWrite>(write);
}

void Apply(PgConnection& c, const StoreWrite& write) {
  struct Visit {
    PgConnection& c;
    void operator()(const PlayerWrite& w) const {
      if (w.insert)
        Insert(c, w.player);
      else
        Update(c, w.player);
    }
    void operator()(const RolloverWrite& w) const { Roll(c, w); }
    void operator()(const ClaimWrite& w) const { Claim(c, w.guid, w.claim); }
    void operator()(const MetaWrite& w) const { SetMetaValue(c, w.key, w.value); }
    void operator()(const QuestionsWrite& w) const { Publish(c, w.release); }
  };
  std::visit(Visit{c}, write);
}

}  // namespace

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
  impl_->pool = std::make_unique<PgPool>(url, options.poolSize, options.connectTimeoutMs, PrepareAll);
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
    impl_->Write(seen, [&](PgConnection& c) {
      // The writes whose statements need no answer of an earlier one go out together; a period's
      // end and a player without an id (which read what they wrote) send what waits first.
      std::vector<PgConnection::Queued> queue;
      auto queueCredits = [&](const PlayerRecord& p) {
        queue.push_back({Name(kDeleteCredits), Params().Int(p.id)});
        int position = 0;
        for (const RunCredit& credit : p.credits)
          queue.push_back(
              {Name(kInsertCredit),
               Params().Int(p.id).Int(position++).Int(credit.startedAtMs).OptInt(credit.fixedPoints)});
      };
      for (const StoreWrite& write : writes) {
        if (const auto* w = std::get_if<PlayerWrite>(&write); w && (!w->insert || w->player.id > 0)) {
          const PlayerRecord& p = w->player;
          if (w->insert) {
            queue.push_back({Name(kInsertPlayer), Params()
                                                      .Int(p.id)
                                                      .Text(p.guid)
                                                      .Bytes(p.name)
                                                      .Int(p.score)
                                                      .Int(p.scoredAtMs)
                                                      .Int(p.attempts)
                                                      .Int(p.attemptsStampMs)
                                                      .Int(p.adAttempts)
                                                      .Int(p.adDay)
                                                      .Int(p.adCredits)
                                                      .Int(p.createdAtMs)});
            if (!p.credits.empty()) queueCredits(p);
          } else {
            queue.push_back({Name(kUpdatePlayer), Params()
                                                      .Bytes(p.name)
                                                      .Int(p.score)
                                                      .Int(p.scoredAtMs)
                                                      .Int(p.attempts)
                                                      .Int(p.attemptsStampMs)
                                                      .Int(p.adAttempts)
                                                      .Int(p.adDay)
                                                      .Int(p.adCredits)
                                                      .Int(p.id)
                                                      .Int(p.version)});
            queueCredits(p);
          }
        } else if (const auto* m = std::get_if<MetaWrite>(&write)) {
          if (m->value)
            queue.push_back({Name(kSetMeta), Params().Text(m->key).Text(*m->value)});
          else
            queue.push_back({Name(kDeleteMeta), Params().Text(m->key)});
        } else if (const auto* claim = std::get_if<ClaimWrite>(&write)) {
          queue.push_back({Name(kClaimWins), Params()
                                                 .Int(claim->claim.claimedAtMs)
                                                 .Bytes(claim->claim.name)
                                                 .Bytes(claim->claim.city)
                                                 .Bytes(claim->claim.number)
                                                 .Text(claim->guid)});
        } else if (const auto* q = std::get_if<QuestionsWrite>(&write)) {
          queue.push_back(
              {Name(kInsertQuestions),
               Params().Int(q->release.version).Text(q->release.plainJson).Int(q->release.publishedAtMs)});
        } else {
          c.RunAll(queue);
          queue.clear();
          Apply(c, write);
        }
      }
      c.RunAll(queue);
    });
  } catch (const PgError& e) {
    ThrowIfChangedElsewhere(e);
    ThrowIfRegisteredElsewhere(e);
    throw;
  }
}

void PostgresStore::InsertPlayer(PlayerRecord& p) {
  int64_t id = 0;
  try {
    impl_->Write(false, [&](PgConnection& c) { id = Insert(c, p); });
  } catch (const PgError& e) {
    ThrowIfRegisteredElsewhere(e);
    throw;
  }
  p.id = id;
}

void PostgresStore::UpdatePlayer(const PlayerRecord& p) {
  try {
    impl_->Write(false, [&](PgConnection& c) { Update(c, p); });
  } catch (const PgError& e) {
    ThrowIfChangedElsewhere(e);
    throw;
  }
}

void PostgresStore::Rollover(const std::string& newPeriodId, const std::optional<WinnerRecord>& winner,
                             int64_t atMs, const std::optional<PeriodRecord>& finished,
                             int64_t keepCreditsSinceMs) {
  impl_->Write(true, [&](PgConnection& c) {
    Roll(c, RolloverWrite{newPeriodId, winner, atMs, finished, keepCreditsSinceMs});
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
  return Claim(*c, guid, claim);
}

void PostgresStore::PublishQuestions(const QuestionRelease& release) {
  impl_->Write(true, [&](PgConnection& c) { Publish(c, release); });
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
  impl_->Write(true, [&](PgConnection& c) { SetMetaValue(c, key, value); });
}

void PostgresStore::DeleteMeta(const std::string& key) {
  impl_->Write(true, [&](PgConnection& c) { SetMetaValue(c, key, std::nullopt); });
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
