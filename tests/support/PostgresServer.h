#pragma once
// A PostgreSQL server of the test's own: initdb into a fresh temporary folder, started with
// pg_ctl on a free loopback port (TCP only, no Unix socket), stopped and removed with the object.
// Never a system service. PostgreSQL refuses to run as root: under root the server's programs
// run as the "postgres" user (or "nobody"), who owns the folder. A watcher process stops the
// server and removes the folder when the test process ends however it ends (a crash, kill -9).
//
// Needs only PostgreSQL's programs (initdb, pg_ctl, createdb, psql), not libpq: any test program
// may use it. A test without PostgreSQL on the machine skips:
//   ZUMI_SKIP_WITHOUT_POSTGRES();
//   testsupport::PostgresServer pg;
//   const std::string url = pg.CreateDatabase();   // postgresql://zumi:...@127.0.0.1:PORT/zumi_1
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Skip.h"

namespace testsupport {

struct PostgresOptions {
  // false runs without fsync (faster, but a crash of the machine could lose commits; a killed
  // server process still loses nothing).
  bool fsync = true;
  int maxConnections = 200;
  // Extra "-c name=value" settings for the server.
  std::vector<std::string> settings = {};
};

class PostgresServer {
 public:
  // Empty when PostgreSQL's programs are on this machine; otherwise why not, for GTEST_SKIP.
  static std::string Unavailable();
  // The folder of initdb, pg_ctl and the rest (ZUMI_PG_BIN, else the newest
  // /usr/lib/postgresql/N/bin); empty when there is none.
  static std::filesystem::path BinDir();

  // Makes the cluster and starts it; throws std::runtime_error with the server's log.
  explicit PostgresServer(PostgresOptions options = {});
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  uint16_t Port() const { return port_; }
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  // postgresql://USER:PASSWORD@127.0.0.1:PORT/DATABASE
  std::string Url(const std::string& database) const;

  // A new empty database (zumi_1, zumi_2, ... unless named); returns its URL.
  std::string CreateDatabase(const std::string& name = {});
  // Runs SQL with psql on `database` (stops at the first error); returns what it printed,
  // unaligned, tuples only. Throws std::runtime_error when psql fails.
  std::string Sql(const std::string& database, const std::string& sql) const;

  // Stops the server: "fast" (clients disconnected, clean shutdown) or "immediate" (like a
  // crash: the next start replays the log). The data stays.
  void Stop(bool immediate = false);
  // Starts it again on the same port with the same data.
  void Start();
  bool Running() const { return running_; }
  // The server's own log (pg_ctl -l), for a failing test's message.
  std::string Log() const;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  // Runs a PostgreSQL program (as the server's user when `asServerUser`); returns its exit
  // code, its output into `output`.
  int Run(const std::vector<std::string>& args, bool asServerUser, std::string* output,
          const std::vector<std::string>& environment = {}) const;

  // Starts the watcher: a shell, nobody's child, that waits for the end of a pipe whose other
  // end only this process holds, then stops the server and removes the folder.
  void StartWatcher();

  PostgresOptions options_;
  std::filesystem::path bin_;
  std::filesystem::path folder_;
  std::string runAs_;  // empty: this process's user
  std::string user_ = "zumi";
  std::string password_;
  uint16_t port_ = 0;
  bool running_ = false;
  int databases_ = 0;
  int watcherFd_ = -1;
};

}  // namespace testsupport

// Skips the test when PostgreSQL's programs are not installed (scripts/setup.sh installs them).
#define ZUMI_SKIP_WITHOUT_POSTGRES() ZUMI_SKIP_IF(::testsupport::PostgresServer::Unavailable())
