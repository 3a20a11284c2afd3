#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "server/PlayersFile.h"

namespace server::pg {

// The players file (server/PlayersFile.h) out of and into a PostgreSQL database: the same file
// the SQLite store's commands write and read, so a tournament moves between the two.
// Export reads one snapshot; import is one transaction, all or nothing, under the same rules as
// the SQLite import (an empty database unless `replace`; winners and finished periods stay).
int64_t ExportPlayers(const std::string& url, int64_t connectTimeoutMs, std::ostream& out);
PlayersImported ImportPlayers(const std::string& url, int64_t connectTimeoutMs, std::istream& in,
                              bool replace);

}  // namespace server::pg
