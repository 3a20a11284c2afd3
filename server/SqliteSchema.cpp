#include "server/SqliteSchema.h"

#include <string>

#include <sqlite3.h>

#include "server/Store.h"

namespace server {
namespace {

// Migration N takes a file from version N - 1 to N. Append only: a file on disk may be at any
// earlier version.
constexpr const char* kMigrations[] = {
    // 1: finished periods and their final top ten, kept for good.
    R"sql(
CREATE TABLE IF NOT EXISTS periods(
  id INTEGER PRIMARY KEY,
  start INTEGER NOT NULL,
  end INTEGER NOT NULL,
  players INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS period_places(
  period_id INTEGER NOT NULL REFERENCES periods(id),
  place INTEGER NOT NULL,
  player_id INTEGER NOT NULL,
  guid TEXT NOT NULL,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY(period_id, place));
)sql",
    // 2: the runs started whose points have not been taken yet (the plausibility rule of scores).
    R"sql(
CREATE TABLE IF NOT EXISTS run_credits(
  player_id INTEGER NOT NULL,
  started_at INTEGER NOT NULL,
  fixed_points INTEGER);
CREATE INDEX IF NOT EXISTS run_credits_by_player ON run_credits(player_id);
)sql",
};
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == kSchemaVersion);

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown";
    sqlite3_free(error);
    throw StoreError("database migration failed: " + message);
  }
}

int UserVersion(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) != SQLITE_OK)
    throw StoreError(std::string("cannot read the schema version: ") + sqlite3_errmsg(db));
  const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  return version;
}

}  // namespace

void MigrateSchema(sqlite3* db) {
  const int found = UserVersion(db);
  if (found > kSchemaVersion)
    throw StoreError("the database was written by a newer zumi-server (schema " + std::to_string(found) +
                     ", this one knows " + std::to_string(kSchemaVersion) + ")");
  for (int version = found + 1; version <= kSchemaVersion; ++version) {
    // The version moves with the tables, so a crash leaves either the old or the new file.
    Exec(db, "BEGIN IMMEDIATE");
    try {
      // Another process opening the same file may have migrated it while we waited.
      if (UserVersion(db) < version) {
        Exec(db, kMigrations[version - 1]);
        Exec(db, "PRAGMA user_version=" + std::to_string(version));
      }
      Exec(db, "COMMIT");
    } catch (...) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

}  // namespace server
