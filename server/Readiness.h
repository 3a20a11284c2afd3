#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "server/ChangeFeed.h"

namespace server {

// Whether this node can serve players, for a load balancer's /readyz: its caches (players,
// places, the rules) are loaded and its database answered lately. Fed by whoever talks to the
// database (the rules' one-second tick at least), read without touching the database, so a
// balancer's probes never wait on it. Thread-safe.
class Readiness {
 public:
  // The database counts as not answering when nothing reached it for `staleAfter`.
  explicit Readiness(std::chrono::milliseconds staleAfter = std::chrono::seconds(3));

  void CachesLoaded();
  void DatabaseAnswered();
  void DatabaseFailed();
  // With a database other servers write too, ready only while its change feed follows them
  // (nullptr: none). The feed outlives the calls of Now() or is taken back first.
  void FollowFeed(const ChangeFeed* feed);

  struct State {
    bool ready = false;
    std::string reason;  // why not, in words; empty when ready
  };
  State Now() const;

 private:
  static int64_t SteadyMs();

  const int64_t staleAfterMs_;
  std::atomic<bool> cachesLoaded_{false};
  std::atomic<bool> lastFailed_{false};
  std::atomic<int64_t> lastAnsweredMs_{0};
  std::atomic<int64_t> failingSinceMs_{0};
  std::atomic<const ChangeFeed*> feed_{nullptr};
};

}  // namespace server
