#pragma once

struct sqlite3;

namespace server {

// The schema's version in the file (PRAGMA user_version). A file made by an older server is
// brought up to this version when opened, keeping everything in it.
inline constexpr int kSchemaVersion = 2;

// Applies the migrations the file has not had yet, each in its own transaction, after the base
// tables exist. Throws StoreError when a migration fails (the file is left as it was) or when
// the file comes from a newer server than this one.
void MigrateSchema(sqlite3* db);

}  // namespace server
