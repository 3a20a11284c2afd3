#pragma once

#include <memory>

#include "server/Database.h"

namespace server::pg {

// The DatabaseOpener of zumi-server: a "postgresql://" (or "postgres://") URL in the
// "database" setting is a PostgreSQL database; anything else is not ours (nullptr).
std::unique_ptr<Database> OpenPostgresDatabase(const Settings& settings);

}  // namespace server::pg
