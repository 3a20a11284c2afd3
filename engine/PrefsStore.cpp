#include "engine/PrefsStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr int kInt = 0;
constexpr int kString = 1;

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
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  sqlite3_stmt* stmt;
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

struct PrefsStore::Impl {
  sqlite3* db = nullptr;
  std::unique_ptr<Statement> select;
  std::unique_ptr<Statement> upsert;
  std::unique_ptr<Statement> remove;
  std::unique_ptr<Statement> removeAll;

  ~Impl() {
    select.reset();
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
      sqlite3_free(error);
      throw std::runtime_error("Prefs: " + message);
    }
  }
};

PrefsStore::PrefsStore(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &impl_->db, flags, nullptr) != SQLITE_OK) {
    const std::string message = impl_->db != nullptr ? sqlite3_errmsg(impl_->db) : "out of memory";
    throw std::runtime_error("Prefs: cannot open \"" + path + "\": " + message);
  }
  sqlite3_busy_timeout(impl_->db, 2000);
  if (path != ":memory:") {
    impl_->Exec("PRAGMA journal_mode=WAL");
  }
  impl_->Exec("PRAGMA synchronous=FULL");
  impl_->Exec(
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
      "int_value INTEGER, text_value TEXT)");
  impl_->select = std::make_unique<Statement>(impl_->db, "SELECT kind, int_value, text_value FROM prefs WHERE key = ?1");
  impl_->upsert = std::make_unique<Statement>(
      impl_->db,
      "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
      "text_value = excluded.text_value");
  impl_->remove = std::make_unique<Statement>(impl_->db, "DELETE FROM prefs WHERE key = ?1");
  impl_->removeAll = std::make_unique<Statement>(impl_->db, "DELETE FROM prefs");
}

PrefsStore::~PrefsStore() = default;

int PrefsStore::GetInt(std::string_view key, int fallback) const {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = impl_->select->get();
  Use use(s);
  BindText(s, 1, key);
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kInt) {
    return sqlite3_column_int(s, 1);
  }
  return fallback;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = impl_->select->get();
  Use use(s);
  BindText(s, 1, key);
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == kString) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    const int bytes = sqlite3_column_bytes(s, 2);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
  }
  return std::string(fallback);
}

bool PrefsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = impl_->select->get();
  Use use(s);
  BindText(s, 1, key);
  return sqlite3_step(s) == SQLITE_ROW;
}

namespace {

bool Done(sqlite3* db, sqlite3_stmt* s, std::string_view what, std::string_view key) {
  if (sqlite3_step(s) == SQLITE_DONE) {
    return true;
  }
  Log::Error("Prefs: cannot " + std::string(what) + " \"" + std::string(key) + "\": " + sqlite3_errmsg(db));
  return false;
}

}  // namespace

bool PrefsStore::SetInt(std::string_view key, int value) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = impl_->upsert->get();
  Use use(s);
  BindText(s, 1, key);
  sqlite3_bind_int(s, 2, kInt);
  sqlite3_bind_int(s, 3, value);
  sqlite3_bind_null(s, 4);
  return Done(impl_->db, s, "store", key);
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = impl_->upsert->get();
  Use use(s);
  BindText(s, 1, key);
  sqlite3_bind_int(s, 2, kString);
  sqlite3_bind_null(s, 3);
  BindText(s, 4, value);
  return Done(impl_->db, s, "store", key);
}

bool PrefsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = impl_->remove->get();
  Use use(s);
  BindText(s, 1, key);
  return Done(impl_->db, s, "delete", key);
}

bool PrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = impl_->removeAll->get();
  Use use(s);
  return Done(impl_->db, s, "delete", "*");
}

}  // namespace engine
