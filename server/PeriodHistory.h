#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace server {

struct WinnerRecord;

// One place of a finished period's final table (only players who scored have one).
struct PeriodPlace {
  int place = 0;  // 1-based
  int64_t playerId = 0;
  std::string guid;
  std::string name;
  int64_t score = 0;
};

// A rating period that has ended: when it ran and its final top ten, kept for good. Its first
// place is the winner when it scored above zero (the winners' table holds the claim).
struct PeriodRecord {
  int64_t id = 0;
  int64_t startMs = 0;
  int64_t endMs = 0;    // when it ended: its planned end, or earlier when the operator cut it
  int64_t players = 0;  // players registered when it ended
  std::vector<PeriodPlace> top;

  const PeriodPlace* Winner() const { return !top.empty() && top.front().score > 0 ? &top.front() : nullptr; }
};

// The past periods as the operator sees them, newest first: each with its top ten and its winner,
// and whether the winner has claimed (not the claim itself: that is the claims' own listing).
nlohmann::json PeriodsJson(const std::vector<PeriodRecord>& periods,
                           const std::vector<WinnerRecord>& winners);
// The same for `zumi-server admin history`, as text.
void PrintPeriods(const std::vector<PeriodRecord>& periods, const std::vector<WinnerRecord>& winners,
                  std::ostream& out);

}  // namespace server
