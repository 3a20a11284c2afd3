#include "server/pg/PgStoreStatements.h"

#include <array>
#include <string>

namespace server::pg {
namespace {

constexpr std::array<const char*, kStoreSqlCount> kStatements = {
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

std::string Name(StoreSql sql) { return "zumi_" + std::to_string(static_cast<int>(sql)); }

}  // namespace

void PrepareStoreSql(PgConnection& connection) {
  for (int i = 0; i < kStoreSqlCount; ++i) connection.Prepare(Name(static_cast<StoreSql>(i)), kStatements[i]);
}

PgConnection::Queued Statement(StoreSql sql, Params params) { return {Name(sql), std::move(params)}; }

PgResult Run(PgConnection& connection, StoreSql sql, const Params& params) {
  return connection.Run(Name(sql), params);
}

PgResult Run(PgConnection& connection, const PgConnection::Queued& statement) {
  return connection.Run(statement.name, statement.params);
}

}  // namespace server::pg
