#include "server/pg/PgSchema.h"

#include <chrono>
#include <string>

#include "server/pg/PgConnection.h"

namespace server::pg {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// SQLSTATE of a catalogue row two sessions made at once (CREATE ... IF NOT EXISTS racing).
bool RacedCreate(const PgError& e) {
  return e.sqlState == "23505" || e.sqlState == "42P07" || e.sqlState == "42710";
}

}  // namespace

void Migrate(PgConnection& connection) {
  for (int attempt = 0;; ++attempt) {
    try {
      connection.Exec(
          "CREATE TABLE IF NOT EXISTS schema_migrations("
          "version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
      break;
    } catch (const PgError& e) {
      if (!RacedCreate(e) || attempt >= 3) throw;
    }
  }
  const auto& migrations = Migrations();
  const int known = migrations.empty() ? 0 : migrations.back().version;
  const PgResult found = connection.Exec("SELECT coalesce(max(version), 0) FROM schema_migrations");
  const int64_t version = found.Int(0, 0);
  if (version > known)
    throw StoreError("the database was written by a newer zumi-server (schema " + std::to_string(version) +
                     ", this one knows " + std::to_string(known) + ")");
  for (const Migration& m : migrations) {
    if (m.version <= version) continue;
    connection.Transaction([&] {
      // Another server applying this one holds its row: we wait here until it commits, then
      // take nothing (or it failed, and the row is ours).
      const PgResult claimed = connection.ExecParams(
          "INSERT INTO schema_migrations(version, name, applied_at) VALUES ($1, $2, $3) "
          "ON CONFLICT (version) DO NOTHING",
          Params().Int(m.version).Text(std::string(m.name)).Int(NowMs()));
      if (claimed.Affected() != 1) return;
      try {
        connection.Exec(std::string(m.sql));
      } catch (const StoreError& e) {
        throw StoreError("database migration " + std::string(m.name) + " failed: " + e.what());
      }
    });
  }
}

}  // namespace server::pg
