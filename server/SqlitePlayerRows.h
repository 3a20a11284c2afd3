#pragma once

#include "server/SqliteStatement.h"
#include "server/Store.h"

namespace server {

// Every player of a SQLite file in id order, its columns as PlayerFromRow reads them.
inline constexpr const char* kSelectPlayersSql =
    "SELECT id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, ad_credits, "
    "created_at FROM players ORDER BY id";
// Every run credit in player id order (each player's oldest first), as CreditFromRow reads them.
inline constexpr const char* kSelectCreditsSql =
    "SELECT player_id, started_at, fixed_points FROM run_credits ORDER BY player_id, started_at, rowid";

// The current row of kSelectPlayersSql (without its credits).
PlayerRecord PlayerFromRow(const SqliteStatement& row);
// The current row of kSelectCreditsSql; its column 0 is the player's id.
RunCredit CreditFromRow(const SqliteStatement& row);

}  // namespace server
