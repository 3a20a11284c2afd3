#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "server/ChangeFeed.h"

namespace server::pg {

// The change feed of a PostgreSQL database (server/ChangeFeed.h): a connection of its own
// LISTENs on "zumi_players", where every committed write of a player names its id (a trigger,
// migrations/002) and a period's end says "all". The players named are read back in one query
// and handed over in commit order. On every (re)connect it reads every player first: what
// changed while it was away is unknown. Its own thread; a lost database is tried again every
// half second until it answers.
class PgChangeFeed final : public ChangeFeed {
 public:
  PgChangeFeed(std::string url, int64_t connectTimeoutMs, Handler handler);
  ~PgChangeFeed() override;
  PgChangeFeed(const PgChangeFeed&) = delete;
  PgChangeFeed& operator=(const PgChangeFeed&) = delete;

  bool Live() const override { return live_; }

  static constexpr const char* kChannel = "zumi_players";

 private:
  void Run();
  // Connects, reads every player, then follows until the connection fails (throws) or a stop.
  void Follow(bool& outageLogged);
  // Sleeps up to `ms` unless stopped; false when stopped.
  bool Pause(int ms);

  const std::string url_;
  const int64_t connectTimeoutMs_;
  const Handler handler_;
  int wake_[2] = {-1, -1};  // a pipe: the destructor writes to stop the wait
  std::atomic<bool> stopping_{false};
  std::atomic<bool> live_{false};
  std::thread thread_;
};

}  // namespace server::pg
