#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// An open SQLite file, closed when it goes. Statements on it must go first.
struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using SqliteFile = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens `file` with sqlite3_open_v2's `flags`; throws StoreError when it cannot.
SqliteFile OpenSqliteFile(const std::filesystem::path& file, int flags);

// Runs SQL text, one or more statements without parameters; throws StoreError.
void ExecSql(sqlite3* db, const char* sql);

// One prepared statement, reset before every use.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binds the arguments to the parameters in order (null for nullptr or an empty optional) and
  // returns the statement, ready to step.
  template <class... Args>
  SqliteStatement& Bind(const Args&... args) {
    Clear();
    int index = 0;
    (BindOne(++index, args), ...);
    return *this;
  }
  // True while there is a row. A failure throws StoreError, its extended result code in
  // `error` when given.
  bool Step(int* error = nullptr);
  // Steps through every row.
  void Run();
  int64_t Int(int column) const;
  bool IsNull(int column) const;
  std::string Text(int column) const;
  void Reset();

 private:
  void Clear();
  void BindOne(int i, int64_t v);
  void BindOne(int i, int v) { BindOne(i, static_cast<int64_t>(v)); }
  void BindOne(int i, const std::string& v);
  void BindOne(int i, std::nullptr_t);
  void BindOne(int i, const std::optional<int64_t>& v) {
    if (v)
      BindOne(i, *v);
    else
      BindOne(i, nullptr);
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Hands each row of `rows` to `attach` with its parent in [first, last): the rows ordered by
// their column 0, the parent's id, and the parents by `id`. One pass; rows of no parent there
// are passed over.
template <class Parents, class Attach>
void AttachToParents(SqliteStatement& rows, Parents first, Parents last, Attach&& attach) {
  while (rows.Step()) {
    const int64_t id = rows.Int(0);
    while (first != last && first->id < id) ++first;
    if (first == last) {
      rows.Reset();
      break;
    }
    if (first->id == id) attach(*first, rows);
  }
}

}  // namespace server
