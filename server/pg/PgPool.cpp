#include "server/pg/PgPool.h"

#include <libpq-fe.h>

namespace server::pg {

PgPool::PgPool(std::string url, int size, int64_t connectTimeoutMs,
               std::function<void(PgConnection&)> prepare)
    : url_(std::move(url)), connectTimeoutMs_(connectTimeoutMs), prepare_(std::move(prepare)) {
  idle_.resize(static_cast<std::size_t>(std::max(1, size)));
}

PgPool::~PgPool() = default;

PgPool::Lease::Lease(PgPool& pool, std::unique_ptr<PgConnection> connection)
    : pool_(&pool), connection_(std::move(connection)) {}

PgPool::Lease::~Lease() {
  if (pool_ && connection_) pool_->Release(std::move(connection_));
}

PgPool::Lease PgPool::Acquire() {
  std::unique_ptr<PgConnection> connection;
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty(); });
    connection = std::move(idle_.back());
    idle_.pop_back();
  }
  if (connection && connection->Ok()) return Lease(*this, std::move(connection));
  // Opened outside the lock: other callers keep their connections meanwhile. A failure gives
  // the place back, empty, for the next try.
  try {
    connection = std::make_unique<PgConnection>(url_, connectTimeoutMs_);
    if (prepare_) prepare_(*connection);
  } catch (...) {
    Release(nullptr);
    throw;
  }
  return Lease(*this, std::move(connection));
}

void PgPool::Release(std::unique_ptr<PgConnection> connection) {
  // Never hand on a connection inside someone's transaction.
  if (connection && connection->Ok() && PQtransactionStatus(connection->Raw()) != PQTRANS_IDLE)
    connection->RollbackQuietly();
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  freed_.notify_one();
}

}  // namespace server::pg
