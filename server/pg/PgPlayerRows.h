#pragma once

#include <string>
#include <vector>

#include "server/Store.h"
#include "server/pg/PgConnection.h"

namespace server::pg {

// The players of `where` (SQL on the players table, its parameters in `params`) with their
// credits, in id order. Two statements: run it in a transaction of repeatable read for one
// snapshot.
std::vector<PlayerRecord> ReadPlayers(PgConnection& c, const std::string& where, const Params& params);

}  // namespace server::pg
