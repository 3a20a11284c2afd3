/*
 * Keeps players, winners, finished periods, question lists and small named values in one SQLite
 * file. Opening the store brings the schema up to date and prepares its statements on a single
 * connection, which the later calls then share and rebind. Player writes, rollovers and group
 * commits pass through Transaction, so a throw part way leaves nothing behind; the other single
 * writes are one statement each and commit by themselves. Loads that join two tables read both in
 * parent id order and merge them in one pass. Since the statements carry state between steps,
 * calls must not overlap.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include "server/SqlitePlayerRows.h"
#include "server/SqliteSchema.h"
#include "server/SqliteStatement.h"

namespace server {
namespace {

// Run at every open, hence IF NOT EXISTS throughout. The periods, period_places and run_credits
// tables are not made here, yet the statements below name them, so they must exist once
// MigrateSchema has returned.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY,
  guid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  scored_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL,
  attempts_stamp INTEGER NOT NULL,
  ad_attempts INTEGER NOT NULL,
  ad_day INTEGER NOT NULL,
  ad_credits INTEGER NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS winners(
  id INTEGER PRIMARY KEY,
  period INTEGER NOT NULL,
  player_id INTEGER NOT NULL,
  guid TEXT NOT NULL,
  score INTEGER NOT NULL,
  decided_at INTEGER NOT NULL,
  claimed_at INTEGER,
  claim_name TEXT,
  claim_city TEXT,
  claim_number TEXT);
CREATE INDEX IF NOT EXISTS winners_by_guid ON winners(guid);
CREATE TABLE IF NOT EXISTS questions(
  version INTEGER PRIMARY KEY,
  plain TEXT NOT NULL,
  published_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS meta(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
)sql";

// Opens (or makes) the store's file in WAL mode with synchronous=FULL, its schema up to date.
SqliteFile OpenStoreFile(const std::filesystem::path& path) {
  SqliteFile file = OpenSqliteFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
  sqlite3* db = file.get();
  // The operator's command line may hold the file for a moment.
  sqlite3_busy_timeout(db, 5000);
  // The journal mode stays with the file, but synchronous and foreign_keys belong to the
  // connection and have to be set at each open. The busy timeout comes before them because
  // switching to WAL can itself meet a lock.
  ExecSql(db, "PRAGMA journal_mode=WAL");
  ExecSql(db, "PRAGMA synchronous=FULL");
  ExecSql(db, "PRAGMA foreign_keys=ON");
  ExecSql(db, kSchema);
  MigrateSchema(db);
  return file;
}

}  // namespace

// Members are initialised in the order declared: the file is opened and migrated, then `db` is
// taken from it, then the statements are prepared against tables that must already exist. Moving a
// statement above `file` or `db` would break this.
struct SqliteStore::Impl {
  explicit Impl(const std::filesystem::path& path) : file(OpenStoreFile(path)) {}

  // The file first: the statements on it are finalized before it closes.
  SqliteFile file;
  sqlite3* db = file.get();
  SqliteStatement selectPlayers{db, kSelectPlayersSql};
  // An id of 0 (null) takes the next free one.
  SqliteStatement insertPlayer{
      db,
      "INSERT INTO players(id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, "
      "ad_credits, created_at) VALUES(NULLIF(?,0),?,?,?,?,?,?,?,?,?,?)"};
  // The guid and created_at are left out: they keep the values given at insertion. The id is the
  // last parameter here, not the first.
  SqliteStatement updatePlayer{
      db,
      "UPDATE players SET name=?, score=?, scored_at=?, attempts=?, attempts_stamp=?, ad_attempts=?, "
      "ad_day=?, ad_credits=? WHERE id=?"};
  SqliteStatement resetScores{db, "UPDATE players SET score=0, scored_at=?"};
  SqliteStatement insertWinner{
      db, "INSERT INTO winners(period, player_id, guid, score, decided_at) VALUES(?,?,?,?,?)"};
  SqliteStatement selectWinners{
      db,
      "SELECT id, period, player_id, guid, score, decided_at, claimed_at, claim_name, claim_city, claim_number "
      "FROM winners ORDER BY period"};
  // The IS NULL test keeps an earlier claim as it was: a second claim by the same guid touches
  // only wins decided since.
  SqliteStatement claimWins{db,
                            "UPDATE winners SET claimed_at=?, claim_name=?, claim_city=?, claim_number=? "
                            "WHERE guid=? AND claimed_at IS NULL"};
  SqliteStatement insertPeriod{db, "INSERT INTO periods(start, end, players) VALUES(?,?,?)"};
  SqliteStatement insertPlace{
      db, "INSERT INTO period_places(period_id, place, player_id, guid, name, score) VALUES(?,?,?,?,?,?)"};
  SqliteStatement selectPeriods{db, "SELECT id, start, end, players FROM periods ORDER BY id"};
  // Ordering by period_id first is what AttachToParents relies on; ordering by place within it
  // gives each period's table its ranking.
  SqliteStatement selectPlaces{
      db,
      "SELECT period_id, place, player_id, guid, name, score FROM period_places ORDER BY period_id, place"};
  // The version is the primary key, so publishing a version that is already stored fails instead
  // of replacing it.
  SqliteStatement insertQuestions{db, "INSERT INTO questions(version, plain, published_at) VALUES(?,?,?)"};
  SqliteStatement latestQuestions{
      db, "SELECT version, plain, published_at FROM questions ORDER BY version DESC LIMIT 1"};
  SqliteStatement allQuestions{db, "SELECT version, plain, published_at FROM questions ORDER BY version"};
  SqliteStatement getMeta{db, "SELECT value FROM meta WHERE key=?"};
  SqliteStatement setMeta{
      db, "INSERT INTO meta(key, value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET value=excluded.value"};
  SqliteStatement deleteMeta{db, "DELETE FROM meta WHERE key=?"};
  // SQLite changes this number when another connection commits to the file, not for commits made
  // on this one. Values compare only within the same connection.
  SqliteStatement dataVersion{db, "PRAGMA data_version"};
  SqliteStatement selectCredits{db, kSelectCreditsSql};
  SqliteStatement deleteCredits{db, "DELETE FROM run_credits WHERE player_id=?"};
  SqliteStatement insertCredit{db,
                               "INSERT INTO run_credits(player_id, started_at, fixed_points) VALUES(?,?,?)"};
  // Both limits are strict. With a cutoff of 100, a player with starts at 40, 70 and 70 loses only
  // 40, as 70 is the newest; one with 40 and 120 loses 40 too. The newest start is never deleted,
  // so the MAX stays the same while rows go.
  SqliteStatement pruneCredits{
      db,
      "DELETE FROM run_credits WHERE started_at<?1 AND started_at<"
      "(SELECT MAX(n.started_at) FROM run_credits n WHERE n.player_id=run_credits.player_id)"};
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
  // not halfway through the work.
  SqliteStatement begin{db, "BEGIN IMMEDIATE"};
  SqliteStatement commit{db, "COMMIT"};
  SqliteStatement rollback{db, "ROLLBACK"};
  int64_t lastDataVersion = 0;

  int64_t DataVersion() {
    dataVersion.Bind();
    const int64_t v = dataVersion.Step() ? dataVersion.Int(0) : 0;
    dataVersion.Reset();
    return v;
  }

  // Replaces the player's whole credit list, so `p.id` must be the stored id. Between the delete
  // and the last insert the list is incomplete; callers run it inside a transaction.
  void WriteCredits(const PlayerRecord& p) {
    deleteCredits.Bind(p.id).Run();
    for (const RunCredit& c : p.credits) insertCredit.Bind(p.id, c.startedAtMs, c.fixedPoints).Run();
  }

  void Insert(PlayerRecord& p) {
    insertPlayer
        .Bind(p.id, p.guid, p.name, p.score, p.scoredAtMs, p.attempts, p.attemptsStampMs, p.adAttempts,
              p.adDay, p.adCredits, p.createdAtMs)
        .Run();
    // With an id of 0 this is the one SQLite chose; with an id of 7 it is 7 again. It must be read
    // before the credits are inserted, which need it and can change the last rowid.
    p.id = sqlite3_last_insert_rowid(db);
    if (!p.credits.empty()) WriteCredits(p);
  }

  void Update(const PlayerRecord& p) {
    updatePlayer
        .Bind(p.name, p.score, p.scoredAtMs, p.attempts, p.attemptsStampMs, p.adAttempts, p.adDay,
              p.adCredits, p.id)
        .Run();
    // Runs for an empty list as well, unlike in Insert: that is how credits already taken leave
    // the table.
    WriteCredits(p);
  }

  void Roll(const RolloverWrite& r) {
    if (r.finished) {
      insertPeriod.Bind(r.finished->startMs, r.finished->endMs, r.finished->players).Run();
      // Read before the places are inserted, since later inserts can replace the last rowid.
      const int64_t periodId = sqlite3_last_insert_rowid(db);
      for (const auto& p : r.finished->top)
        insertPlace.Bind(periodId, p.place, p.playerId, p.guid, p.name, p.score).Run();
    }
    if (r.winner)
      insertWinner
          .Bind(r.winner->period, r.winner->playerId, r.winner->guid, r.winner->score, r.winner->decidedAtMs)
          .Run();
    resetScores.Bind(r.atMs).Run();
    pruneCredits.Bind(r.keepCreditsSinceMs).Run();
    // Recorded in the same transaction as the zeroed scores, so the stored period and the scores
    // cannot disagree after a crash.
    setMeta.Bind(std::string("period"), r.newPeriodId).Run();
  }

  int Claim(const std::string& guid, const WinnerClaim& claim) {
    claimWins.Bind(claim.claimedAtMs, claim.name, claim.city, claim.number, guid).Run();
    // Counts the rows of the latest write on the connection, so nothing may run in between. A guid
    // with three wins, one claimed before, gives 2.
    return sqlite3_changes(db);
  }

  // Opens no transaction itself; Commit wraps the whole list in one. A new alternative in
  // StoreWrite needs an overload in Visit, or std::visit does not compile.
  void Apply(const StoreWrite& write) {
    struct Visit {
      Impl& i;
      void operator()(const PlayerWrite& w) const {
        if (w.insert) {
          // Insert writes the id back into its argument, and the queued write is const. The copy
          // is dropped, so an id chosen by SQLite would not reach the caller: the write has to
          // bring its own.
          PlayerRecord copy = w.player;
          i.Insert(copy);
        } else {
          i.Update(w.player);
        }
      }
      void operator()(const RolloverWrite& w) const { i.Roll(w); }
      void operator()(const ClaimWrite& w) const { i.Claim(w.guid, w.claim); }
      void operator()(const MetaWrite& w) const {
        if (w.value)
          i.setMeta.Bind(w.key, *w.value).Run();
        else
          i.deleteMeta.Bind(w.key).Run();
      }
      void operator()(const QuestionsWrite& w) const {
        i.insertQuestions.Bind(w.release.version, w.release.plainJson, w.release.publishedAtMs).Run();
      }
    };
    std::visit(Visit{*this}, write);
  }

  // Runs `work` in one transaction; rolls back when it throws.
  template <class F>
  auto Transaction(F&& work) {
    // Outside the try: when BEGIN fails there is nothing to roll back. SQLite does not nest BEGIN,
    // so `work` must not call Transaction again.
    begin.Bind().Run();
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        commit.Bind().Run();
      } else {
        // Held until COMMIT has succeeded, so a caller never gets a result whose writes were not
        // stored.
        auto result = work();
        commit.Bind().Run();
        return result;
      }
    } catch (...) {
      // SQLite may already have rolled back by itself after some errors, which makes ROLLBACK
      // fail. That second error is swallowed so that the first one reaches the caller.
      try {
        rollback.Bind().Run();
      } catch (...) {}
      throw;
    }
  }
};

SqliteStore::SqliteStore(const std::filesystem::path& file) : impl_(std::make_unique<Impl>(file)) {
  // Sets the starting point, so the first ChangedElsewhere reports only commits made after this.
  impl_->lastDataVersion = impl_->DataVersion();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
SqliteStore::~SqliteStore() = default;

std::vector<PlayerRecord> SqliteStore::LoadPlayers() {
  std::vector<PlayerRecord> players;
  auto& s = impl_->selectPlayers.Bind();
  while (s.Step()) players.push_back(PlayerFromRow(s));
  // Both lists come in player id order: one pass puts the credits under their players.
  AttachToParents(impl_->selectCredits.Bind(), players.begin(), players.end(),
                  [](PlayerRecord& player, const SqliteStatement& credit) {
                    player.credits.push_back(CreditFromRow(credit));
                  });
  return players;
}

void SqliteStore::Commit(const std::vector<StoreWrite>& writes) {
  if (writes.empty()) return;
  impl_->Transaction([&] {
    for (const StoreWrite& write : writes) impl_->Apply(write);
  });
}

void SqliteStore::InsertPlayer(PlayerRecord& p) {
  impl_->Transaction([&] { impl_->Insert(p); });
}

void SqliteStore::UpdatePlayer(const PlayerRecord& p) {
  impl_->Transaction([&] { impl_->Update(p); });
}

void SqliteStore::Rollover(const std::string& newPeriodId, const std::optional<WinnerRecord>& winner,
                           int64_t atMs, const std::optional<PeriodRecord>& finished,
                           int64_t keepCreditsSinceMs) {
  impl_->Transaction([&] {
    // The fields are filled by position, in the order RolloverWrite declares them. A rollover sent
    // through Commit runs the same Roll.
    impl_->Roll(RolloverWrite{newPeriodId, winner, atMs, finished, keepCreditsSinceMs});
  });
}

std::vector<WinnerRecord> SqliteStore::Winners() {
  std::vector<WinnerRecord> winners;
  auto& s = impl_->selectWinners.Bind();
  while (s.Step()) {
    WinnerRecord w;
    w.id = s.Int(0);
    w.period = s.Int(1);
    w.playerId = s.Int(2);
    w.guid = s.Text(3);
    w.score = s.Int(4);
    w.decidedAtMs = s.Int(5);
    // claimed_at alone decides whether a win is claimed. It is column 6 but the last field of
    // WinnerClaim, hence the order here.
    if (!s.IsNull(6)) w.claim = WinnerClaim{s.Text(7), s.Text(8), s.Text(9), s.Int(6)};
    winners.push_back(std::move(w));
  }
  return winners;
}

std::vector<PeriodRecord> SqliteStore::Periods() {
  std::vector<PeriodRecord> periods;
  auto& s = impl_->selectPeriods.Bind();
  while (s.Step()) {
    PeriodRecord p;
    p.id = s.Int(0);
    p.startMs = s.Int(1);
    p.endMs = s.Int(2);
    p.players = s.Int(3);
    periods.push_back(std::move(p));
  }
  // Both lists come in id order: one pass puts the places under their periods.
  AttachToParents(impl_->selectPlaces.Bind(), periods.begin(), periods.end(),
                  [](PeriodRecord& period, const SqliteStatement& place) {
                    // Column 0 is the period id that AttachToParents matches on, so the place's
                    // own fields start at column 1.
                    period.top.push_back(PeriodPlace{static_cast<int>(place.Int(1)), place.Int(2),
                                                     place.Text(3), place.Text(4), place.Int(5)});
                  });
  return periods;
}

int SqliteStore::ClaimWins(const std::string& guid, const WinnerClaim& claim) {
  return impl_->Claim(guid, claim);
}

void SqliteStore::PublishQuestions(const QuestionRelease& release) {
  impl_->insertQuestions.Bind(release.version, release.plainJson, release.publishedAtMs).Run();
}

std::optional<QuestionRelease> SqliteStore::LatestQuestions() {
  auto& s = impl_->latestQuestions.Bind();
  std::optional<QuestionRelease> release;
  if (s.Step()) release = QuestionRelease{static_cast<int>(s.Int(0)), s.Text(1), s.Int(2)};
  // The statement stopped on a row; left there, it would keep its read snapshot open, holding back
  // later reads and WAL checkpoints.
  s.Reset();
  return release;
}

std::vector<QuestionRelease> SqliteStore::QuestionReleases() {
  std::vector<QuestionRelease> releases;
  auto& s = impl_->allQuestions.Bind();
  while (s.Step()) releases.push_back(QuestionRelease{static_cast<int>(s.Int(0)), s.Text(1), s.Int(2)});
  return releases;
}

std::optional<std::string> SqliteStore::GetMeta(const std::string& key) {
  auto& s = impl_->getMeta.Bind(key);
  // Stays empty when the key is absent, which differs from a key stored with an empty value.
  std::optional<std::string> value;
  if (s.Step()) value = s.Text(0);
  s.Reset();
  return value;
}

void SqliteStore::SetMeta(const std::string& key, const std::string& value) {
  impl_->setMeta.Bind(key, value).Run();
}

void SqliteStore::DeleteMeta(const std::string& key) { impl_->deleteMeta.Bind(key).Run(); }

bool SqliteStore::ChangedElsewhere() {
  const int64_t now = impl_->DataVersion();
  const bool changed = now != impl_->lastDataVersion;
  // Remembering the new number makes each change reported once: going from 3 to 4 answers true,
  // and the next call false if it is still 4. Several commits between two calls give a single
  // true.
  impl_->lastDataVersion = now;
  return changed;
}

}  // namespace server
