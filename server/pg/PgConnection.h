#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include "server/Store.h"

struct pg_conn;
struct pg_result;

namespace server::pg {

// A database error; `sqlState` is the five-character SQLSTATE ("23505" a unique key taken),
// empty when the connection itself failed.
struct PgError : StoreError {
  PgError(const std::string& message, std::string state, std::string constraintName = {})
      : StoreError(message), sqlState(std::move(state)), constraint(std::move(constraintName)) {}
  std::string sqlState;
  std::string constraint;  // the constraint a write broke ("players_pkey"), when it says
};

// The parameters of one statement, in order ($1, $2, ...). Numbers go as text, bytes (a
// player's name: any byte, NUL included) in binary for a BYTEA column.
class Params {
 public:
  Params& Int(int64_t value);
  Params& OptInt(const std::optional<int64_t>& value);
  Params& Text(const std::string& value);
  Params& Bytes(const std::string& value);
  Params& Null();
  int Count() const { return static_cast<int>(values_.size()); }

 private:
  friend class PgConnection;
  struct Value {
    std::string data;
    bool null = false;
    bool binary = false;
  };
  std::vector<Value> values_;
};

// One result, its rows in text form.
class PgResult {
 public:
  explicit PgResult(pg_result* result);
  ~PgResult();
  PgResult(PgResult&& other) noexcept;
  PgResult& operator=(PgResult&& other) noexcept;
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;

  int Rows() const;
  bool IsNull(int row, int column) const;
  int64_t Int(int row, int column) const;
  std::string Text(int row, int column) const;
  // A BYTEA column (its text form is "\x" and hexadecimal digits).
  std::string Bytes(int row, int column) const;
  // Rows an INSERT, UPDATE or DELETE touched.
  int64_t Affected() const;

 private:
  pg_result* result_ = nullptr;
};

// Hands each row of `rows` to `attach` with its parent in [first, last): the rows ordered by their
// column 0, the parent's id, and the parents by `id`. One pass; rows of no parent there are
// passed over.
template <class Parents, class Attach>
void AttachToParents(const PgResult& rows, Parents first, Parents last, Attach&& attach) {
  for (int r = 0; r < rows.Rows(); ++r) {
    const int64_t id = rows.Int(r, 0);
    while (first != last && first->id < id) ++first;
    if (first == last) break;
    if (first->id == id) attach(*first, r);
  }
}

// One libpq connection. Statements are prepared once per connection by name.
class PgConnection {
 public:
  // `url` is a postgresql:// URL or libpq's "key=value" text. Throws PgError (the message never
  // holds the password).
  PgConnection(const std::string& url, int64_t connectTimeoutMs);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // False once the connection to the server is lost.
  bool Ok() const;
  // Runs SQL text, one or more statements without parameters.
  PgResult Exec(const std::string& sql);
  // One statement with parameters, not prepared (the schema's bookkeeping, bulk loads).
  PgResult ExecParams(const std::string& sql, const Params& params);
  void Prepare(const std::string& name, const std::string& sql);
  PgResult Run(const std::string& name, const Params& params);

  // Prepared statements sent one after another without waiting for each answer (libpq's
  // pipeline mode, the same protocol messages), their results read back in order: one round
  // trip for many writes. Throws the first statement's error; the ones after it did not run.
  // Inside a transaction the caller's ROLLBACK then undoes those before it.
  struct Queued {
    std::string name;
    Params params;
  };
  void RunAll(const std::vector<Queued>& statements);
  // Commands of one transaction: BEGIN ... COMMIT, ROLLBACK when `work` throws.
  template <class F>
  auto Transaction(F&& work, const char* begin = "BEGIN") {
    Exec(begin);
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        Exec("COMMIT");
      } else {
        auto result = work();
        Exec("COMMIT");
        return result;
      }
    } catch (...) {
      RollbackQuietly();
      throw;
    }
  }
  void RollbackQuietly() noexcept;
  pg_conn* Raw() const { return conn_; }

 private:
  PgResult Check(pg_result* result, const std::string& what);

  pg_conn* conn_ = nullptr;
};

}  // namespace server::pg
