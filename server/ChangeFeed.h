#pragma once

#include <functional>
#include <vector>

#include "server/Store.h"

namespace server {

// The players other servers on the same database write, as their writes commit: what keeps
// every node's places, counts and top ten in step with every acknowledged score. A database
// that several servers share gives one (Database::OpenChangeFeed); a SQLite file, which one
// server holds, gives none.
class ChangeFeed {
 public:
  // Called from the feed's own thread, one batch at a time, in commit order. `complete`: the
  // batch is every player (at the start, and after every gap in the feed such as a lost
  // connection, when what changed meanwhile is unknown); otherwise the players changed.
  using Handler = std::function<void(std::vector<PlayerRecord> players, bool complete)>;

  virtual ~ChangeFeed() = default;
  // True while connected and caught up.
  virtual bool Live() const = 0;
};

}  // namespace server
