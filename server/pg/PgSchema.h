#pragma once

#include <string_view>
#include <vector>

namespace server::pg {

class PgConnection;

// One step of the PostgreSQL schema: migrations/NNN_name.sql, built into the program.
struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

// Every migration in order (version 1, 2, ...). Append only: a database may be at any earlier one.
const std::vector<Migration>& Migrations();

// Brings the database up to the newest migration, each in its own transaction with its row in
// schema_migrations, so a failed one leaves the database as it was. Servers starting together
// on one database apply each migration once: the row's key decides who does. Throws StoreError
// when a migration fails or the database comes from a newer server.
void Migrate(PgConnection& connection);

}  // namespace server::pg
