/*
 * Keeps the latest database outcome and its time in atomics, which callers report and Now() turns
 * into an answer. It checks caches, failure, age and feed in that order and gives the first reason
 * found.
 */
#include "server/Readiness.h"

namespace server {

Readiness::Readiness(std::chrono::milliseconds staleAfter) : staleAfterMs_(staleAfter.count()) {}

int64_t Readiness::SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Readiness::CachesLoaded() {
  // Loading them read the database.
  DatabaseAnswered();
  // Set last, so Now() cannot see loaded caches with no answer time yet.
  cachesLoaded_ = true;
}

void Readiness::DatabaseAnswered() {
  lastAnsweredMs_ = SteadyMs();
  lastFailed_ = false;
}

void Readiness::DatabaseFailed() {
  // Only the first failure in a row sets the time, so the reason counts from the outage's start.
  if (!lastFailed_.exchange(true)) failingSinceMs_ = SteadyMs();
}

void Readiness::FollowFeed(const ChangeFeed* feed) { feed_ = feed; }

Readiness::State Readiness::Now() const {
  if (!cachesLoaded_) return {false, "the players and the rules are still loading"};
  const int64_t now = SteadyMs();
  if (lastFailed_) {
    return {false,
            "the database does not answer (for " + std::to_string((now - failingSinceMs_) / 1000) + " s)"};
  }
  if (now - lastAnsweredMs_ > staleAfterMs_) {
    return {false,
            "the database has not answered for " + std::to_string((now - lastAnsweredMs_) / 1000) + " s"};
  }
  if (const ChangeFeed* feed = feed_.load(); feed && !feed->Live())
    return {false, "the database's change feed is not following the other servers' writes"};
  return {true, {}};
}

}  // namespace server
