#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "server/ChangeFeed.h"
#include "server/DatabaseLock.h"
#include "server/PlayersFile.h"
#include "server/Settings.h"
#include "server/Store.h"

namespace server {

// The database a server or the operator's command line works on, as the "database" setting (or
// --db) names it: a SQLite file by default, or another engine's URL ("postgresql://...") served
// by a library the program links (server/pg for zumi-server).
class Database {
 public:
  virtual ~Database() = default;

  // Held by a server for as long as it runs: one server to a SQLite file. nullptr for an engine
  // many servers share. Throws DatabaseInUse.
  virtual std::unique_ptr<DatabaseLock> LockForServer() = 0;
  // The store a server or a command runs on; the schema brought up to date first.
  virtual std::unique_ptr<Store> OpenStore() = 0;
  // The players file (server/PlayersFile.h), written from one consistent read / read in one
  // transaction, all or nothing.
  virtual int64_t ExportPlayers(std::ostream& out) = 0;
  // Refuses (DatabaseInUse) while a server holds the database, when the engine can tell.
  virtual PlayersImported ImportPlayers(std::istream& in, bool replace) = 0;
  // The players other servers on the same database write (server/ChangeFeed.h), handed to
  // `handler` from the feed's own thread; nullptr when no other server can write (a SQLite
  // file, which one server holds).
  virtual std::unique_ptr<ChangeFeed> OpenChangeFeed(
      ChangeFeed::Handler /*handler*/) {  // NOLINT(performance-unnecessary-value-param): the feed keeps it
    return nullptr;
  }
  // Where it is, for the log and messages: never a password.
  virtual std::string Display() const = 0;
};

// Opens a database named by URL; nullptr when the URL's scheme is not its own.
using DatabaseOpener = std::function<std::unique_ptr<Database>(const Settings&)>;

// True when the setting is a URL ("scheme://...") rather than a file.
bool IsDatabaseUrl(const std::string& database);
// The setting with the password of a URL (user:PASSWORD@, or password=... in its query) shown
// as "***"; a file's path unchanged.
std::string MaskDatabaseUrl(const std::string& database);

// The database of `settings.databasePath`: a file is SQLite; a URL goes to `openUrl`. Throws
// StoreError for a URL no opener takes.
std::unique_ptr<Database> OpenDatabase(const Settings& settings, const DatabaseOpener& openUrl = {});

}  // namespace server
