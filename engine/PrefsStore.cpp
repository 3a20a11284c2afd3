/*
 * Answers reads from an in-memory map and mirrors changes into an SQLite table from a background
 * thread. A setter updates the map, records the change in pending_ and wakes the writer, which
 * takes the whole batch under the mutex and commits it with the mutex released. Three counters,
 * queued_, attempted_ and durable_, let Flush tell when its writes were tried and whether they
 * succeeded. A failed batch is merged back under newer changes and tried again.
 */
#include "engine/PrefsStore.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr int kInt = 0;
constexpr int kString = 1;
constexpr auto kRetryAfter = std::chrono::milliseconds(500);

// Owns one prepared statement. It must be destroyed before its connection is closed.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("Prefs: cannot prepare: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets the statement when the call is done with it.
struct Use {
  explicit Use(sqlite3_stmt* s) : stmt(s) {}
  ~Use() {
    // A statement must be reset before it can run again, and this happens on a throw too. Clearing
    // the bindings keeps one row's values from leaking into the next.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  sqlite3_stmt* stmt;
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  // The length is passed because a string_view need not end in a null; SQLITE_TRANSIENT makes
  // SQLite copy the bytes, so the caller's text need not outlive the call.
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

struct PrefsStore::Impl {
  sqlite3* db = nullptr;
  std::unique_ptr<Statement> upsert;
  std::unique_ptr<Statement> remove;
  std::unique_ptr<Statement> removeAll;

  ~Impl() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones, and the members would otherwise be destroyed only after this body.
    upsert.reset();
    remove.reset();
    removeAll.reset();
    if (db != nullptr) {
      sqlite3_close(db);
    }
  }

  void Exec(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error != nullptr ? error : "unknown error";
      // The message belongs to SQLite, so it is copied and freed before the throw.
      sqlite3_free(error);
      throw std::runtime_error("Prefs: " + message);
    }
  }

  static void Step(sqlite3* db, sqlite3_stmt* s) {
    // Fits only statements that return no rows, since SQLITE_ROW would count as a failure.
    if (sqlite3_step(s) != SQLITE_DONE) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }

  // One transaction for the whole batch: all of it is durable, or none.
  void Commit(const Changes& batch, bool clearFirst) {
    // IMMEDIATE takes the write lock now, so a locked database fails here and not halfway through
    // the batch. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    Exec("BEGIN IMMEDIATE");
    try {
      // The wipe comes first because the batch holds only changes made after the DeleteAll.
      if (clearFirst) {
        Use use(removeAll->get());
        Step(db, use.stmt);
      }
      for (const auto& [key, value] : batch) {
        if (!value) {
          Use use(remove->get());
          BindText(use.stmt, 1, key);
          Step(db, use.stmt);
          continue;
        }
        Use use(upsert->get());
        BindText(use.stmt, 1, key);
        // The column that is not used is set to NULL, so replacing a string by an int leaves no
        // old text in the row.
        if (const int* number = std::get_if<int>(&*value)) {
          sqlite3_bind_int(use.stmt, 2, kInt);
          sqlite3_bind_int(use.stmt, 3, *number);
          sqlite3_bind_null(use.stmt, 4);
        } else {
          sqlite3_bind_int(use.stmt, 2, kString);
          sqlite3_bind_null(use.stmt, 3);
          BindText(use.stmt, 4, std::get<std::string>(*value));
        }
        Step(db, use.stmt);
      }
      Exec("COMMIT");
    } catch (...) {
      // The result is ignored so that the error that caused the rollback is the one reported.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
};

PrefsStore::PrefsStore(const std::string& path) : path_(path) {
  if (path == ":memory:") {
    // Leaves impl_ null and no thread running; the other methods test impl_ to skip the queue.
    return;  // lives in values_ alone
  }
  impl_ = std::make_unique<Impl>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  // SQLite can hand back a connection even when opening fails. Impl already owns it here, so the
  // throw below still closes it.
  if (sqlite3_open_v2(path.c_str(), &impl_->db, flags, nullptr) != SQLITE_OK) {
    const std::string message = impl_->db != nullptr ? sqlite3_errmsg(impl_->db) : "out of memory";
    throw std::runtime_error("Prefs: cannot open \"" + path + "\": " + message);
  }
  // Waits up to two seconds for a lock held by another connection before giving up.
  sqlite3_busy_timeout(impl_->db, 2000);
  impl_->Exec("PRAGMA journal_mode=WAL");
  impl_->Exec("PRAGMA synchronous=FULL");
  impl_->Exec(
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
      "int_value INTEGER, text_value TEXT)");
  {
    Statement all(impl_->db, "SELECT key, kind, int_value, text_value FROM prefs");
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(all.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = all.get();
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string name(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
      if (sqlite3_column_int(s, 1) == kInt) {
        values_.insert_or_assign(std::move(name), Value(sqlite3_column_int(s, 2)));
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(s, 3));
        values_.insert_or_assign(std::move(name), Value(std::string(text != nullptr ? text : "", bytes)));
      }
    }
    // The loop ends on the last row or on an error; only SQLITE_DONE means that everything was
    // read.
    if (step != SQLITE_DONE) {
      throw std::runtime_error("Prefs: cannot read \"" + path + "\": " + sqlite3_errmsg(impl_->db));
    }
  }
  impl_->upsert = std::make_unique<Statement>(
      impl_->db,
      "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
      "text_value = excluded.text_value");
  impl_->remove = std::make_unique<Statement>(impl_->db, "DELETE FROM prefs WHERE key = ?1");
  impl_->removeAll = std::make_unique<Statement>(impl_->db, "DELETE FROM prefs");
  // Started last, when all that the loop uses exists. A throw after this point would destroy a
  // joinable thread, which terminates the program.
  writer_ = std::thread([this] { WriterLoop(); });
}

PrefsStore::~PrefsStore() {
  if (writer_.joinable()) {
    {
      // Set under the mutex, so the change cannot fall between the writer's test and its wait and
      // be missed.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();  // the writer commits what is left before it ends
  }
}

int PrefsStore::GetInt(std::string_view key, int fallback) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  // An absent key and one of the other kind both end as a null pointer, and so give the fallback.
  const int* number = found != values_.end() ? std::get_if<int>(&found->second) : nullptr;
  return number != nullptr ? *number : fallback;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  const std::string* text = found != values_.end() ? std::get_if<std::string>(&found->second) : nullptr;
  return text != nullptr ? *text : std::string(fallback);
}

bool PrefsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

// Changes the map, then records the same change for the writer; nullopt means delete.
void PrefsStore::Queue(std::string_view key, std::optional<Value> value) {
  // Called with mutex_ held.
  if (value) {
    values_.insert_or_assign(std::string(key), *value);
  } else if (const auto found = values_.find(key); found != values_.end()) {
    values_.erase(found);
  }
  if (!impl_) {
    return;
  }
  // A later change to a key replaces the earlier one. Setting "a" to 1, then 2, then deleting it
  // leaves one delete in the batch, though queued_ rises by 3.
  pending_.insert_or_assign(std::string(key), std::move(value));
  ++queued_;
  wake_.notify_one();
}

bool PrefsStore::SetInt(std::string_view key, int value) {
  std::lock_guard lock(mutex_);
  Queue(key, Value(value));
  return true;
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  Queue(key, Value(std::string(value)));
  return true;
}

bool PrefsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  Queue(key, std::nullopt);
  return true;
}

bool PrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
  if (impl_) {
    // Earlier unsent changes are pointless after a wipe; later ones gather here and are applied
    // after it.
    pending_.clear();
    clearFirst_ = true;
    ++queued_;
    wake_.notify_one();
  }
  return true;
}

bool PrefsStore::Flush() {
  std::unique_lock lock(mutex_);
  if (!impl_) {
    return true;
  }
  // Later writes by other threads do not extend the wait. It ends on attempted_, not durable_, so
  // a refusing disk cannot block the caller forever: with 5 queued, 5 attempted and 3 durable it
  // returns false at once.
  const std::uint64_t target = queued_;
  wake_.notify_one();
  committed_.wait(lock, [&] { return attempted_ >= target; });
  return durable_ >= target;
}

void PrefsStore::WriterLoop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || !pending_.empty() || clearFirst_; });
    if (pending_.empty() && !clearFirst_) {
      break;  // stopping, nothing left
    }
    Changes batch = std::exchange(pending_, {});
    const bool clear = std::exchange(clearFirst_, false);
    // Read under the same lock as the batch, so the count covers exactly the writes taken so far.
    const std::uint64_t upTo = queued_;
    // Released during the commit, so that getters and setters do not wait for the disk.
    lock.unlock();
    std::string failure;
    try {
      impl_->Commit(batch, clear);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    lock.lock();
    attempted_ = upTo;
    if (failure.empty()) {
      durable_ = upTo;
      committed_.notify_all();
      continue;
    }
    Log::Error("Prefs: cannot store " + std::to_string(batch.size()) + " value(s) in \"" + path_ +
               "\": " + failure);
    // Newer writes win over the failed ones; a DeleteAll since then supersedes them all.
    if (!clearFirst_) {
      // With batch {a=1, b=2} and pending {b=3, c=4}, the merge moves c across and leaves b=3
      // behind, which the loop then writes over b=2.
      batch.merge(pending_);  // keys already in batch stay; the newer ones are in pending_ still
      for (auto& [key, value] : pending_) batch.insert_or_assign(key, std::move(value));
      pending_ = std::move(batch);
      // The wipe failed with its batch, so the retry must do it again first.
      clearFirst_ = clear;
    }
    committed_.notify_all();
    if (stopping_) {
      Log::Error("Prefs: the store closed with writes the disk refused");
      break;
    }
    // New writes do not cut this delay short, only closing does, and the loop then makes one last
    // attempt.
    wake_.wait_for(lock, kRetryAfter, [&] { return stopping_; });
  }
}

}  // namespace engine
