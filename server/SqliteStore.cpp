#include "server/SqliteStore.h"

#include <sqlite3.h>

#include "server/SqliteSchema.h"

#include <unordered_map>

namespace server {
namespace {

// One prepared statement, reset after every use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds the arguments in order and returns the statement, ready to step.
  template <class... Args>
  Statement& Bind(const Args&... args) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    int index = 0;
    (BindOne(++index, args), ...);
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw StoreError("database error: " + message);
  }
  void Run() {
    while (Step()) {}
    sqlite3_reset(stmt_);
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  void Reset() { sqlite3_reset(stmt_); }

 private:
  void BindOne(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void BindOne(int i, int v) { sqlite3_bind_int64(stmt_, i, v); }
  void BindOne(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void BindOne(int i, std::nullptr_t) { sqlite3_bind_null(stmt_, i); }
  void BindOne(int i, const std::optional<int64_t>& v) {
    if (v)
      sqlite3_bind_int64(stmt_, i, *v);
    else
      sqlite3_bind_null(stmt_, i);
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown";
    sqlite3_free(error);
    throw StoreError("database error: " + message);
  }
}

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

}  // namespace

struct SqliteStore::Impl {
  sqlite3* db = nullptr;
  std::unique_ptr<Statement> selectPlayers, insertPlayer, updatePlayer, resetScores, insertWinner,
      selectWinners, claimWins, insertPeriod, insertPlace, selectPeriods, selectPlaces, insertQuestions,
      latestQuestions, allQuestions, getMeta, setMeta, deleteMeta, dataVersion, selectCredits, deleteCredits,
      insertCredit, pruneCredits, begin, commit, rollback;
  int64_t lastDataVersion = 0;

  ~Impl() {
    selectPlayers.reset();
    insertPlayer.reset();
    updatePlayer.reset();
    resetScores.reset();
    insertWinner.reset();
    selectWinners.reset();
    claimWins.reset();
    insertQuestions.reset();
    insertPeriod.reset();
    insertPlace.reset();
    selectPeriods.reset();
    selectPlaces.reset();
    latestQuestions.reset();
    allQuestions.reset();
    getMeta.reset();
    setMeta.reset();
    deleteMeta.reset();
    dataVersion.reset();
    selectCredits.reset();
    deleteCredits.reset();
    insertCredit.reset();
    pruneCredits.reset();
    begin.reset();
    commit.reset();
    rollback.reset();
    if (db) sqlite3_close(db);
  }

  int64_t DataVersion() {
    dataVersion->Bind();
    const int64_t v = dataVersion->Step() ? dataVersion->Int(0) : 0;
    dataVersion->Reset();
    return v;
  }

  void WriteCredits(const PlayerRecord& p) {
    deleteCredits->Bind(p.id).Run();
    for (const RunCredit& c : p.credits) insertCredit->Bind(p.id, c.startedAtMs, c.fixedPoints).Run();
  }

  void Insert(PlayerRecord& p) {
    insertPlayer
        ->Bind(p.id, p.guid, p.name, p.score, p.scoredAtMs, p.attempts, p.attemptsStampMs, p.adAttempts,
               p.adDay, p.adCredits, p.createdAtMs)
        .Run();
    p.id = sqlite3_last_insert_rowid(db);
    if (!p.credits.empty()) WriteCredits(p);
  }

  void Update(const PlayerRecord& p) {
    updatePlayer
        ->Bind(p.name, p.score, p.scoredAtMs, p.attempts, p.attemptsStampMs, p.adAttempts, p.adDay,
               p.adCredits, p.id)
        .Run();
    WriteCredits(p);
  }

  void Roll(const RolloverWrite& r) {
    if (r.finished) {
      insertPeriod->Bind(r.finished->startMs, r.finished->endMs, r.finished->players).Run();
      const int64_t periodId = sqlite3_last_insert_rowid(db);
      for (const auto& p : r.finished->top)
        insertPlace->Bind(periodId, p.place, p.playerId, p.guid, p.name, p.score).Run();
    }
    if (r.winner)
      insertWinner
          ->Bind(r.winner->period, r.winner->playerId, r.winner->guid, r.winner->score, r.winner->decidedAtMs)
          .Run();
    resetScores->Bind(r.atMs).Run();
    pruneCredits->Bind(r.keepCreditsSinceMs).Run();
    setMeta->Bind(std::string("period"), r.newPeriodId).Run();
  }

  int Claim(const std::string& guid, const WinnerClaim& claim) {
    claimWins->Bind(claim.claimedAtMs, claim.name, claim.city, claim.number, guid).Run();
    return sqlite3_changes(db);
  }

  void Apply(const StoreWrite& write) {
    struct Visit {
      Impl& i;
      void operator()(const PlayerWrite& w) const {
        if (w.insert) {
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
          i.setMeta->Bind(w.key, *w.value).Run();
        else
          i.deleteMeta->Bind(w.key).Run();
      }
      void operator()(const QuestionsWrite& w) const {
        i.insertQuestions->Bind(w.release.version, w.release.plainJson, w.release.publishedAtMs).Run();
      }
    };
    std::visit(Visit{*this}, write);
  }

  // Runs `work` in one transaction; rolls back when it throws.
  template <class F>
  auto Transaction(F&& work) {
    begin->Bind().Run();
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        commit->Bind().Run();
      } else {
        auto result = work();
        commit->Bind().Run();
        return result;
      }
    } catch (...) {
      try {
        rollback->Bind().Run();
      } catch (...) {}
      throw;
    }
  }
};

SqliteStore::SqliteStore(const std::filesystem::path& file) : impl_(std::make_unique<Impl>()) {
  if (sqlite3_open_v2(file.string().c_str(), &impl_->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string message = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
    throw StoreError("cannot open the database " + file.string() + ": " + message);
  }
  sqlite3* db = impl_->db;
  // The operator's command line may hold the file for a moment.
  sqlite3_busy_timeout(db, 5000);
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "PRAGMA foreign_keys=ON");
  Exec(db, kSchema);
  MigrateSchema(db);

  auto& i = *impl_;
  i.selectPlayers = std::make_unique<Statement>(
      db,
      "SELECT id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, ad_credits, "
      "created_at FROM players ORDER BY id");
  // An id of 0 (null) takes the next free one.
  i.insertPlayer = std::make_unique<Statement>(
      db,
      "INSERT INTO players(id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, "
      "ad_credits, created_at) VALUES(NULLIF(?,0),?,?,?,?,?,?,?,?,?,?)");
  i.updatePlayer = std::make_unique<Statement>(
      db,
      "UPDATE players SET name=?, score=?, scored_at=?, attempts=?, attempts_stamp=?, ad_attempts=?, "
      "ad_day=?, ad_credits=? WHERE id=?");
  i.resetScores = std::make_unique<Statement>(db, "UPDATE players SET score=0, scored_at=?");
  i.insertWinner = std::make_unique<Statement>(
      db, "INSERT INTO winners(period, player_id, guid, score, decided_at) VALUES(?,?,?,?,?)");
  i.selectWinners = std::make_unique<Statement>(
      db,
      "SELECT id, period, player_id, guid, score, decided_at, claimed_at, claim_name, claim_city, claim_number "
      "FROM winners ORDER BY period");
  i.claimWins = std::make_unique<Statement>(
      db,
      "UPDATE winners SET claimed_at=?, claim_name=?, claim_city=?, claim_number=? "
      "WHERE guid=? AND claimed_at IS NULL");
  i.insertPeriod = std::make_unique<Statement>(db, "INSERT INTO periods(start, end, players) VALUES(?,?,?)");
  i.insertPlace = std::make_unique<Statement>(
      db, "INSERT INTO period_places(period_id, place, player_id, guid, name, score) VALUES(?,?,?,?,?,?)");
  i.selectPeriods =
      std::make_unique<Statement>(db, "SELECT id, start, end, players FROM periods ORDER BY id");
  i.selectPlaces = std::make_unique<Statement>(
      db,
      "SELECT period_id, place, player_id, guid, name, score FROM period_places ORDER BY period_id, place");
  i.insertQuestions =
      std::make_unique<Statement>(db, "INSERT INTO questions(version, plain, published_at) VALUES(?,?,?)");
  i.latestQuestions = std::make_unique<Statement>(
      db, "SELECT version, plain, published_at FROM questions ORDER BY version DESC LIMIT 1");
  i.allQuestions =
      std::make_unique<Statement>(db, "SELECT version, plain, published_at FROM questions ORDER BY version");
  i.getMeta = std::make_unique<Statement>(db, "SELECT value FROM meta WHERE key=?");
  i.setMeta = std::make_unique<Statement>(
      db, "INSERT INTO meta(key, value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  i.deleteMeta = std::make_unique<Statement>(db, "DELETE FROM meta WHERE key=?");
  i.dataVersion = std::make_unique<Statement>(db, "PRAGMA data_version");
  i.selectCredits = std::make_unique<Statement>(
      db,
      "SELECT player_id, started_at, fixed_points FROM run_credits ORDER BY player_id, started_at, rowid");
  i.deleteCredits = std::make_unique<Statement>(db, "DELETE FROM run_credits WHERE player_id=?");
  i.insertCredit = std::make_unique<Statement>(
      db, "INSERT INTO run_credits(player_id, started_at, fixed_points) VALUES(?,?,?)");
  i.pruneCredits = std::make_unique<Statement>(
      db,
      "DELETE FROM run_credits WHERE started_at<?1 AND started_at<"
      "(SELECT MAX(n.started_at) FROM run_credits n WHERE n.player_id=run_credits.player_id)");
  i.begin = std::make_unique<Statement>(db, "BEGIN IMMEDIATE");
  i.commit = std::make_unique<Statement>(db, "COMMIT");
  i.rollback = std::make_unique<Statement>(db, "ROLLBACK");
  i.lastDataVersion = i.DataVersion();
}

SqliteStore::~SqliteStore() = default;

std::vector<PlayerRecord> SqliteStore::LoadPlayers() {
  std::vector<PlayerRecord> players;
  auto& s = impl_->selectPlayers->Bind();
  while (s.Step()) {
    PlayerRecord p;
    p.id = s.Int(0);
    p.guid = s.Text(1);
    p.name = s.Text(2);
    p.score = s.Int(3);
    p.scoredAtMs = s.Int(4);
    p.attempts = static_cast<int>(s.Int(5));
    p.attemptsStampMs = s.Int(6);
    p.adAttempts = static_cast<int>(s.Int(7));
    p.adDay = s.Int(8);
    p.adCredits = static_cast<int>(s.Int(9));
    p.createdAtMs = s.Int(10);
    players.push_back(std::move(p));
  }
  // Both lists come in player id order: one pass puts the credits under their players.
  auto& c = impl_->selectCredits->Bind();
  auto it = players.begin();
  while (c.Step()) {
    const int64_t id = c.Int(0);
    while (it != players.end() && it->id < id) ++it;
    if (it == players.end()) {
      c.Reset();
      break;
    }
    if (it->id != id) continue;
    RunCredit credit;
    credit.startedAtMs = c.Int(1);
    if (!c.IsNull(2)) credit.fixedPoints = c.Int(2);
    it->credits.push_back(credit);
  }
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
    impl_->Roll(RolloverWrite{newPeriodId, winner, atMs, finished, keepCreditsSinceMs});
  });
}

std::vector<WinnerRecord> SqliteStore::Winners() {
  std::vector<WinnerRecord> winners;
  auto& s = impl_->selectWinners->Bind();
  while (s.Step()) {
    WinnerRecord w;
    w.id = s.Int(0);
    w.period = s.Int(1);
    w.playerId = s.Int(2);
    w.guid = s.Text(3);
    w.score = s.Int(4);
    w.decidedAtMs = s.Int(5);
    if (!s.IsNull(6)) w.claim = WinnerClaim{s.Text(7), s.Text(8), s.Text(9), s.Int(6)};
    winners.push_back(std::move(w));
  }
  return winners;
}

std::vector<PeriodRecord> SqliteStore::Periods() {
  std::vector<PeriodRecord> periods;
  auto& s = impl_->selectPeriods->Bind();
  while (s.Step()) {
    PeriodRecord p;
    p.id = s.Int(0);
    p.startMs = s.Int(1);
    p.endMs = s.Int(2);
    p.players = s.Int(3);
    periods.push_back(std::move(p));
  }
  // Both lists come in id order: one pass puts the places under their periods.
  auto& places = impl_->selectPlaces->Bind();
  auto period = periods.begin();
  while (places.Step()) {
    const int64_t id = places.Int(0);
    while (period != periods.end() && period->id < id) ++period;
    if (period == periods.end()) {
      places.Reset();
      break;
    }
    if (period->id != id) continue;
    period->top.push_back(PeriodPlace{static_cast<int>(places.Int(1)), places.Int(2), places.Text(3),
                                      places.Text(4), places.Int(5)});
  }
  return periods;
}

int SqliteStore::ClaimWins(const std::string& guid, const WinnerClaim& claim) {
  return impl_->Claim(guid, claim);
}

void SqliteStore::PublishQuestions(const QuestionRelease& release) {
  impl_->insertQuestions->Bind(release.version, release.plainJson, release.publishedAtMs).Run();
}

std::optional<QuestionRelease> SqliteStore::LatestQuestions() {
  auto& s = impl_->latestQuestions->Bind();
  std::optional<QuestionRelease> release;
  if (s.Step()) release = QuestionRelease{static_cast<int>(s.Int(0)), s.Text(1), s.Int(2)};
  s.Reset();
  return release;
}

std::vector<QuestionRelease> SqliteStore::QuestionReleases() {
  std::vector<QuestionRelease> releases;
  auto& s = impl_->allQuestions->Bind();
  while (s.Step()) releases.push_back(QuestionRelease{static_cast<int>(s.Int(0)), s.Text(1), s.Int(2)});
  return releases;
}

std::optional<std::string> SqliteStore::GetMeta(const std::string& key) {
  auto& s = impl_->getMeta->Bind(key);
  std::optional<std::string> value;
  if (s.Step()) value = s.Text(0);
  s.Reset();
  return value;
}

void SqliteStore::SetMeta(const std::string& key, const std::string& value) {
  impl_->setMeta->Bind(key, value).Run();
}

void SqliteStore::DeleteMeta(const std::string& key) { impl_->deleteMeta->Bind(key).Run(); }

bool SqliteStore::ChangedElsewhere() {
  const int64_t now = impl_->DataVersion();
  const bool changed = now != impl_->lastDataVersion;
  impl_->lastDataVersion = now;
  return changed;
}

}  // namespace server
