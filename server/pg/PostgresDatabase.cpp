#include "server/pg/PostgresDatabase.h"

#include "server/pg/PgChangeFeed.h"
#include "server/pg/PgPlayersFile.h"
#include "server/pg/PostgresStore.h"

namespace server::pg {
namespace {

class PostgresDatabase final : public Database {
 public:
  explicit PostgresDatabase(const Settings& settings)
      : url_(settings.databasePath), options_{settings.databasePoolSize, settings.databaseConnectTimeoutMs} {}

  // Many servers share one database: no lock of a file.
  std::unique_ptr<DatabaseLock> LockForServer() override { return nullptr; }
  std::unique_ptr<Store> OpenStore() override { return std::make_unique<PostgresStore>(url_, options_); }
  int64_t ExportPlayers(std::ostream& out) override {
    return pg::ExportPlayers(url_, options_.connectTimeoutMs, out);
  }
  PlayersImported ImportPlayers(std::istream& in, bool replace) override {
    return pg::ImportPlayers(url_, options_.connectTimeoutMs, in, replace);
  }
  std::unique_ptr<ChangeFeed> OpenChangeFeed(ChangeFeed::Handler handler) override {
    return std::make_unique<PgChangeFeed>(url_, options_.connectTimeoutMs, std::move(handler));
  }
  std::string Display() const override { return MaskDatabaseUrl(url_); }

 private:
  std::string url_;
  PostgresOptions options_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgresDatabase(const Settings& settings) {
  const std::string& url = settings.databasePath;
  if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) return nullptr;
  return std::make_unique<PostgresDatabase>(settings);
}

}  // namespace server::pg
