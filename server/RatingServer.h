#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Clock.h"
#include "server/Database.h"
#include "server/Settings.h"

namespace server {

class RatingService;

// The I/O threads a server runs for the setting `hub.ioThreads`: the setting itself, or for 0
// one per core the process may run on (at most 64, and one per 16 descriptors of its limit).
int IoThreadsFor(int setting);

// The whole rating server in one object: storage, rules, the hub at "/hello", the web service
// and the operator's HTTP side, on its own I/O threads. The executable wraps it; the game and
// tests may run one in-process.
class RatingServer {
 public:
  // `openUrl` opens a database named by URL (zumi-server passes the PostgreSQL store's); a
  // SQLite file needs none.
  explicit RatingServer(Settings settings,
                        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                        DatabaseOpener openUrl = {});
  ~RatingServer();
  RatingServer(const RatingServer&) = delete;
  RatingServer& operator=(const RatingServer&) = delete;

  // Opens the database, publishes the seed question list when none was published, binds the
  // listener and starts serving. Returns the bound port (useful with port 0). Throws on failure.
  uint16_t Start();
  // Closes every hub connection with a close message, stops the listener and the threads.
  void Stop();

  uint16_t Port() const;
  // "http://HOST:PORT"
  std::string Url() const;
  RatingService& Rating();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
