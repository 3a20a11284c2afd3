#include "server/pg/PgChangeFeed.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include "server/ServerLog.h"
#include "server/pg/PgConnection.h"
#include "server/pg/PgPlayerRows.h"

namespace server::pg {
namespace {

// With nothing heard for this long the connection is tried with a query: a database that went
// away without closing the socket shows then.
constexpr int kIdleCheckMs = 5000;

std::vector<PlayerRecord> ReadIds(PgConnection& c, const std::set<int64_t>& ids) {
  std::string array = "{";
  for (const int64_t id : ids) {
    if (array.size() > 1) array += ',';
    array += std::to_string(id);
  }
  array += '}';
  return c.Transaction([&] { return ReadPlayers(c, "id = ANY($1::bigint[])", Params().Text(array)); },
                       "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

}  // namespace

PgChangeFeed::PgChangeFeed(std::string url, int64_t connectTimeoutMs, Handler handler)
    : url_(std::move(url)), connectTimeoutMs_(connectTimeoutMs), handler_(std::move(handler)) {
  if (::pipe(wake_) != 0) throw StoreError("cannot make the change feed's pipe");
  thread_ = std::thread([this] { Run(); });
}

PgChangeFeed::~PgChangeFeed() {
  stopping_ = true;
  const char byte = 1;
  (void)!::write(wake_[1], &byte, 1);
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
}

bool PgChangeFeed::Pause(int ms) {
  pollfd p{wake_[0], POLLIN, 0};
  ::poll(&p, 1, ms);
  return !stopping_;
}

void PgChangeFeed::Run() {
  bool outageLogged = false;
  while (!stopping_) {
    try {
      Follow(outageLogged);
    } catch (const std::exception& e) {
      live_ = false;
      // Once an outage, not every half second of it.
      if (!outageLogged && !stopping_)
        ServerLog::Warning(std::string("the database's change feed is lost; trying again: ") + e.what());
      outageLogged = true;
    }
    if (!Pause(500)) break;
  }
  live_ = false;
}

void PgChangeFeed::Follow(bool& outageLogged) {
  PgConnection c(url_, connectTimeoutMs_);
  c.Exec(std::string("LISTEN ") + kChannel);
  // Listening first, then reading: nothing committed in between is missed.
  handler_(ReadAllPlayers(c), true);
  live_ = true;
  ServerLog::Info(outageLogged ? "the database's change feed is back; every player read again"
                               : "the database's change feed is following every player's write");
  outageLogged = false;
  pg_conn* raw = c.Raw();
  int idleMs = 0;
  while (!stopping_) {
    // Notes that came in during the last read are already taken off the socket: those first.
    std::set<int64_t> ids;
    bool all = false;
    while (PGnotify* note = PQnotifies(raw)) {
      const std::string payload = note->extra ? note->extra : "";
      PQfreemem(note);
      if (payload == "all") {
        all = true;
        continue;
      }
      try {
        ids.insert(std::stoll(payload));
      } catch (const std::exception&) {
        all = true;  // not ours to read: take everything rather than miss something
      }
    }
    if (all) {
      handler_(ReadAllPlayers(c), true);
      continue;
    }
    if (!ids.empty()) {
      handler_(ReadIds(c, ids), false);
      continue;
    }
    pollfd fds[2] = {{PQsocket(raw), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, 250);
    if (ready < 0 && errno != EINTR) throw StoreError("the change feed's wait failed");
    if (stopping_) return;
    if (ready <= 0) {
      idleMs += 250;
      if (idleMs >= kIdleCheckMs) {
        idleMs = 0;
        c.Exec("SELECT 1");  // throws when the database is gone
      }
      continue;
    }
    idleMs = 0;
    if (PQconsumeInput(raw) != 1) throw StoreError(std::string("connection lost: ") + PQerrorMessage(raw));
    if (PQstatus(raw) != CONNECTION_OK) throw StoreError("connection lost");
  }
}

}  // namespace server::pg
