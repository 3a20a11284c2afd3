/*
 * Chooses the database engine from the form of the setting and hides passwords in URLs meant for
 * display. OpenDatabase wraps a file path in SqliteDatabase and hands a URL to the caller's
 * opener. SqliteDatabase keeps only the path and passes it on at each call, so creating one does
 * not touch the disk.
 */
#include "server/Database.h"

#include <filesystem>

#include "server/SqliteStore.h"

namespace server {
namespace {

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(std::string file) : file_(std::move(file)) {}

  std::unique_ptr<DatabaseLock> LockForServer() override { return std::make_unique<DatabaseLock>(file_); }
  std::unique_ptr<Store> OpenStore() override { return std::make_unique<SqliteStore>(file_); }
  int64_t ExportPlayers(std::ostream& out) override {
    // SQLite by default creates a missing file when it opens one, so a mistyped path is caught
    // here first.
    if (!std::filesystem::exists(file_)) throw StoreError("there is no database " + file_);
    // The qualifier picks the free function; the bare name would find this member instead.
    return server::ExportPlayers(file_, out);
  }
  PlayersImported ImportPlayers(std::istream& in, bool replace) override {
    // Held to the end: a server that started meanwhile would load the players without these.
    DatabaseLock lock(file_);
    return server::ImportPlayers(file_, in, replace);
  }
  std::string Display() const override { return file_; }

 private:
  std::string file_;
};

}  // namespace

bool IsDatabaseUrl(const std::string& database) {
  const auto colon = database.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = database[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

std::string MaskDatabaseUrl(const std::string& database) {
  if (!IsDatabaseUrl(database)) return database;
  std::string url = database;
  const std::size_t authority = url.find("://") + 3;
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authority), url.size());
  // The user information ends at the last '@' of the authority (a password may hold '@' only
  // escaped, but be safe with a raw one too).
  const std::size_t at = url.rfind('@', authorityEnd == url.size() ? std::string::npos : authorityEnd);
  if (at != std::string::npos && at >= authority && at < authorityEnd) {
    const std::size_t colon = url.find(':', authority);
    if (colon != std::string::npos && colon < at) url.replace(colon + 1, at - colon - 1, "***");
  }
  // password=... among the query's parameters.
  std::size_t query = url.find('?');
  while (query != std::string::npos) {
    const std::size_t start = query + 1;
    const std::size_t end = std::min(url.find('&', start), url.size());
    // The replacement can change the length and leave `end` stale, so the next '&' is searched for
    // from `start`.
    if (url.compare(start, 9, "password=") == 0) url.replace(start + 9, end - start - 9, "***");
    query = url.find('&', start);
  }
  return url;
}

std::unique_ptr<Database> OpenDatabase(const Settings& settings, const DatabaseOpener& openUrl) {
  const std::string& database = settings.databasePath;
  if (!IsDatabaseUrl(database)) return std::make_unique<SqliteDatabase>(database);
  if (openUrl) {
    // An opener returns null for a scheme that is not its own, which leads to the same error as
    // having no opener.
    if (auto opened = openUrl(settings)) return opened;
  }
  throw StoreError("no store here for the database " + MaskDatabaseUrl(database) +
                   " (zumi-server takes a SQLite file or a postgresql:// URL)");
}

}  // namespace server
