/*
 * Wraps one libpq connection so that a failed command surfaces as a PgError and each result is
 * freed exactly once. Params gathers a statement's values, Exec, ExecParams and Run send them, and
 * Check either hands back an owning PgResult or throws. RunAll sends prepared statements in
 * batches and reads their answers afterwards. A name given to Run or RunAll must have gone through
 * Prepare on this same connection first. Nothing here takes a lock, so a connection must not be
 * used by two threads at once.
 */
#include "server/pg/PgConnection.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstring>

#include <libpq-fe.h>

namespace server::pg {
namespace {

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Params& Params::Int(int64_t value) {
  values_.push_back({std::to_string(value), false, false});
  return *this;
}
Params& Params::OptInt(const std::optional<int64_t>& value) { return value ? Int(*value) : Null(); }
Params& Params::Text(const std::string& value) {
  values_.push_back({value, false, false});
  return *this;
}
// The binary mark makes libpq use the stored length, so a NUL inside the value survives; a text
// parameter would end at it.
Params& Params::Bytes(const std::string& value) {
  values_.push_back({value, false, true});
  return *this;
}
Params& Params::Null() {
  values_.push_back({{}, true, false});
  return *this;
}

PgResult::PgResult(pg_result* result) : result_(result) {}
PgResult::~PgResult() {
  if (result_) PQclear(result_);
}
// The source is left empty, so only one of the two objects clears the result.
PgResult::PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
PgResult& PgResult::operator=(PgResult&& other) noexcept {
  if (this != &other) {
    if (result_) PQclear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}

int PgResult::Rows() const { return result_ ? PQntuples(result_) : 0; }
bool PgResult::IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

int64_t PgResult::Int(int row, int column) const {
  const char* text = PQgetvalue(result_, row, column);
  const std::size_t length = static_cast<std::size_t>(PQgetlength(result_, row, column));
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text, text + length, value);
  // The whole field must be a number: "12x" stops early and is refused, as is a value beyond 64
  // bits. A NULL column reads as empty text and throws too, so call IsNull first where a column
  // may be NULL.
  if (ec != std::errc() || end != text + length)
    throw StoreError("database error: not a whole number in column " + std::string(PQfname(result_, column)));
  return value;
}

std::string PgResult::Text(int row, int column) const {
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::string PgResult::Bytes(int row, int column) const {
  const char* text = PQgetvalue(result_, row, column);
  const std::size_t length = static_cast<std::size_t>(PQgetlength(result_, row, column));
  // Two characters of prefix, then two digits a byte: \x4a6f has length 6 and gives the 2 bytes
  // "Jo" (4 * 16 + 10 = 74 is 'J'). An empty value is just \x and passes with length 2.
  if (length < 2 || text[0] != '\\' || text[1] != 'x' || length % 2 != 0)
    throw StoreError("database error: column " + std::string(PQfname(result_, column)) +
                     " is not in the hex form of bytes (bytea_output must be 'hex')");
  std::string bytes;
  bytes.reserve((length - 2) / 2);
  for (std::size_t i = 2; i < length; i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) throw StoreError("database error: bad hex digits in a bytes column");
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

int64_t PgResult::Affected() const {
  const char* text = result_ ? PQcmdTuples(result_) : "";
  int64_t value = 0;
  // A command without a row count gives empty text; the parse then fails and leaves the value at
  // 0.
  std::from_chars(text, text + std::strlen(text), value);
  return value;
}

PgConnection::PgConnection(const std::string& url, int64_t connectTimeoutMs) {
  // libpq counts whole seconds, so round up: 1500 ms becomes 2. The floor of 1 matters because
  // libpq takes 0 as waiting without limit.
  const std::string timeout = std::to_string(std::max<int64_t>(1, (connectTimeoutMs + 999) / 1000));
  // The URL's own settings win over these defaults (expand_dbname).
  const char* keys[] = {"dbname", "connect_timeout", "fallback_application_name", "client_encoding", nullptr};
  const char* values[] = {url.c_str(), timeout.c_str(), "zumi-server", "UTF8", nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (!conn_) throw PgError("cannot connect to the database: out of memory", "");
  if (PQstatus(conn_) != CONNECTION_OK) {
    // libpq's message names the host and the fault, never the password.
    const std::string message = Trimmed(PQerrorMessage(conn_));
    // The destructor does not run when a constructor throws, so the handle is released here, after
    // its message has been copied.
    PQfinish(conn_);
    conn_ = nullptr;
    throw PgError("cannot connect to the database: " + message, "");
  }
  // The bytes columns come back in one known form; no notices on our standard error.
  Exec("SET bytea_output = 'hex'");
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
  if (conn_) PQfinish(conn_);
}

bool PgConnection::Ok() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

PgResult PgConnection::Check(pg_result* result, const std::string& what) {
  // Ownership is taken before anything can throw, so the result is cleared on the error path as
  // well. A null result counts as a fatal error with an empty SQLSTATE, its message coming from
  // the connection.
  PgResult owned(result);
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return owned;
  std::string state;
  std::string constraint;
  std::string message;
  if (result) {
    if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = s;
    if (const char* s = PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME)) constraint = s;
    message = Trimmed(PQresultErrorMessage(result));
  }
  if (message.empty()) message = Trimmed(PQerrorMessage(conn_));
  throw PgError("database error (" + what + "): " + message, state, constraint);
}

PgResult PgConnection::Exec(const std::string& sql) {
  return Check(PQexec(conn_, sql.c_str()), sql.substr(0, 40));
}

namespace {

struct ParamArrays {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
};

}  // namespace

// The arrays only point into `params`, which must stay alive until the call returns. No parameter
// types are named, so the server infers them from the SQL; the final 0 asks for text results, the
// form that PgResult parses.
PgResult PgConnection::ExecParams(const std::string& sql, const Params& params) {
  ParamArrays raw;
  for (const auto& v : params.values_) {
    raw.values.push_back(v.null ? nullptr : v.data.c_str());
    raw.lengths.push_back(static_cast<int>(v.data.size()));
    raw.formats.push_back(v.binary ? 1 : 0);
  }
  return Check(PQexecParams(conn_, sql.c_str(), params.Count(), nullptr, raw.values.data(),
                            raw.lengths.data(), raw.formats.data(), 0),
               sql.substr(0, 40));
}

void PgConnection::Prepare(const std::string& name, const std::string& sql) {
  Check(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr), "prepare " + name);
}

PgResult PgConnection::Run(const std::string& name, const Params& params) {
  ParamArrays raw;
  for (const auto& v : params.values_) {
    raw.values.push_back(v.null ? nullptr : v.data.c_str());
    raw.lengths.push_back(static_cast<int>(v.data.size()));
    raw.formats.push_back(v.binary ? 1 : 0);
  }
  return Check(PQexecPrepared(conn_, name.c_str(), params.Count(), raw.values.data(), raw.lengths.data(),
                              raw.formats.data(), 0),
               name);
}

void PgConnection::RunAll(const std::vector<Queued>& statements) {
  // A few hundred at a time: their answers must fit the socket's buffers while we still send.
  constexpr std::size_t kChunk = 256;
  // Each chunk is a pipeline with its own sync: 600 statements go as 256, 256 and 88. Outside a
  // transaction, an error in the second chunk leaves the first one committed.
  for (std::size_t from = 0; from < statements.size(); from += kChunk) {
    const std::size_t to = std::min(statements.size(), from + kChunk);
    if (PQenterPipelineMode(conn_) != 1)
      throw PgError("database error: cannot send statements together: " + Trimmed(PQerrorMessage(conn_)), "");
    bool sent = true;
    std::size_t queued = 0;
    for (std::size_t i = from; i < to && sent; ++i) {
      ParamArrays raw;
      for (const auto& v : statements[i].params.values_) {
        raw.values.push_back(v.null ? nullptr : v.data.c_str());
        raw.lengths.push_back(static_cast<int>(v.data.size()));
        raw.formats.push_back(v.binary ? 1 : 0);
      }
      // libpq copies the parameters into its own buffer before returning, so `raw` may end with
      // each turn of the loop.
      sent = PQsendQueryPrepared(conn_, statements[i].name.c_str(), statements[i].params.Count(),
                                 raw.values.data(), raw.lengths.data(), raw.formats.data(), 0) == 1;
      // Only accepted statements are counted, as only those have an answer to read below.
      if (sent) ++queued;
    }
    // The sync makes the server send its answers and ends the skipping that follows a failed
    // statement.
    if (sent) sent = PQpipelineSync(conn_) == 1;
    // Read everything that was sent, whatever happened, so the connection comes out clean.
    std::optional<PgError> first;
    if (!sent) first.emplace("database error: " + Trimmed(PQerrorMessage(conn_)), "");
    for (std::size_t i = 0; i < queued; ++i) {
      PGresult* result = PQgetResult(conn_);
      if (!result) {  // the connection failed
        if (!first) first.emplace("database error: " + Trimmed(PQerrorMessage(conn_)), "");
        break;
      }
      try {
        // An aborted status means the server skipped this statement because an earlier one failed,
        // so it is no error of its own. Check owns the result it is given; the other branch has to
        // clear it by hand.
        if (PQresultStatus(result) != PGRES_PIPELINE_ABORTED)
          Check(result, statements[from + i].name);
        else
          PQclear(result);
      } catch (const PgError& e) {
        // Caught rather than passed on, so that the remaining answers are still read; the earliest
        // error is the one kept.
        if (!first) first = e;
      }
      // Each statement's results end with a null.
      while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
    }
    if (sent) {
      // The synchronisation point.
      while (PGresult* result = PQgetResult(conn_)) {
        // No null follows the sync result as it does a statement's results, so the loop stops on
        // the sync itself.
        const bool sync = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (sync) break;
      }
    }
    // Leaving pipeline mode fails while results are unread. That failure is reported only when no
    // earlier error explains it.
    if (PQexitPipelineMode(conn_) != 1 && !first)
      first.emplace("database error: " + Trimmed(PQerrorMessage(conn_)), "");
    // Thrown only after the attempt to leave pipeline mode, because PQexec, which the caller's
    // ROLLBACK uses, is refused inside it.
    if (first) throw *first;
  }
}

// Called while another exception is on its way out, so a failed ROLLBACK is dropped rather than
// thrown. On a lost connection there is nothing to send: the server abandons the open transaction
// itself.
void PgConnection::RollbackQuietly() noexcept {
  if (!Ok()) return;
  if (PGresult* r = PQexec(conn_, "ROLLBACK")) PQclear(r);
}

}  // namespace server::pg
