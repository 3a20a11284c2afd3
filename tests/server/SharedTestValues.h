#pragma once
// Values that many server tests share: the tournament's clock and the fields of a stored
// player.
#include <cstdint>
#include <tuple>

#include "server/Store.h"

namespace servertest {

inline constexpr int64_t kSecond = 1000;
inline constexpr int64_t kHour = 3600 * kSecond;
inline constexpr int64_t kDay = 24 * kHour;
inline constexpr int64_t kStart = 1'736'121'600'000;  // 2025-01-06T00:00:00Z

// Every field the store keeps, to compare two players.
inline auto Fields(const server::PlayerRecord& p) {
  return std::tie(p.id, p.guid, p.name, p.score, p.scoredAtMs, p.attempts, p.attemptsStampMs, p.adAttempts,
                  p.adDay, p.adCredits, p.createdAtMs, p.credits);
}

}  // namespace servertest
