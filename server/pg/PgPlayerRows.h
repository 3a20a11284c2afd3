#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/Store.h"
#include "server/pg/PgConnection.h"

namespace server::pg {

// The columns of a player's row, in the order PlayerFromRow reads them.
inline constexpr const char* kPlayerColumns =
    "id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, ad_credits, created_at, "
    "version";

// A player's values for players(id, guid, name, ..., created_at) in that order, the id left out
// when it is 0 (the sequence gives one).
void AddPlayerValues(Params& values, const PlayerRecord& player);
// name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, ad_credits: what a
// write of the rules changes.
void AddPlayerState(Params& values, const PlayerRecord& player);

// Row `row` of a result whose columns are kPlayerColumns (without its credits).
PlayerRecord PlayerFromRow(const PgResult& rows, int row);

// Puts the credits of `credits` (player_id, started_at, fixed_points, in player id order) under
// their players in [first, last) (in id order too); credits of other players are passed over.
void AttachCredits(const PgResult& credits, std::vector<PlayerRecord>::iterator first,
                   std::vector<PlayerRecord>::iterator last);

// The players of `where` (SQL on the players table, its parameters in `params`) with their
// credits, in id order. Two statements: run it in a transaction of repeatable read for one
// snapshot.
std::vector<PlayerRecord> ReadPlayers(PgConnection& c, const std::string& where, const Params& params);

// Every player with its credits, in id order, handed to `take` a slice at a time (at most
// kPlayerSlice players). Two statements a slice: run it in a transaction of repeatable read for
// one snapshot.
inline constexpr int64_t kPlayerSlice = 20000;
void ReadPlayerSlices(PgConnection& c, const std::function<void(std::vector<PlayerRecord>& slice)>& take);

// Every player with its credits, in id order, from one snapshot (a read-only transaction of its
// own).
std::vector<PlayerRecord> ReadAllPlayers(PgConnection& c);

}  // namespace server::pg
