#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/pg/PgConnection.h"

namespace server::pg {

// A fixed number of connections to one database, opened when first wanted. A connection that
// lost its server is replaced at its next lease, so a database that restarts is reached again
// without a restart of ours.
class PgPool {
 public:
  // `prepare` runs on every new connection (its prepared statements).
  PgPool(std::string url, int size, int64_t connectTimeoutMs, std::function<void(PgConnection&)> prepare);
  ~PgPool();
  PgPool(const PgPool&) = delete;
  PgPool& operator=(const PgPool&) = delete;

  // One connection for one caller until the lease goes.
  class Lease {
   public:
    Lease(PgPool& pool, std::unique_ptr<PgConnection> connection);
    ~Lease();
    Lease(Lease&&) = default;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PgConnection& operator*() const { return *connection_; }
    PgConnection* operator->() const { return connection_.get(); }

   private:
    PgPool* pool_;
    std::unique_ptr<PgConnection> connection_;
  };

  // Waits for a free connection; opens (or reopens) it. Throws PgError when the database
  // cannot be reached.
  Lease Acquire();

 private:
  void Release(std::unique_ptr<PgConnection> connection);

  const std::string url_;
  const int64_t connectTimeoutMs_;
  const std::function<void(PgConnection&)> prepare_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<PgConnection>> idle_;  // nullptr: a place not opened yet
};

}  // namespace server::pg
