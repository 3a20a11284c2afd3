/*
 * Turns the finished periods into the operator's listing, once as JSON and once as text. Both
 * forms take the same path: sort the periods newest first, take each one's winner from its own
 * table, then look up the matching winner record just to learn whether it was claimed. Nothing is
 * stored or changed here.
 */
#include "server/PeriodHistory.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "server/Settings.h"
#include "server/Store.h"

namespace server {
namespace {

// A player may win several periods, so the period's start and the player id must both match. The
// result points into the caller's vector; it is null when nobody scored or no record matches.
const WinnerRecord* WinOf(const PeriodRecord& period, const std::vector<WinnerRecord>& winners) {
  const PeriodPlace* first = period.Winner();
  if (!first) return nullptr;
  const auto it = std::find_if(winners.begin(), winners.end(), [&](const WinnerRecord& w) {
    return w.period == period.startMs && w.playerId == first->playerId;
  });
  return it == winners.end() ? nullptr : &*it;
}

// Sorts pointers instead of copying the records, so the periods must outlive the result. Periods
// with the same end go by the higher id: ids 3 and 4 both ending at 5000 come out as 4, 3.
std::vector<const PeriodRecord*> NewestFirst(const std::vector<PeriodRecord>& periods) {
  std::vector<const PeriodRecord*> order;
  for (const auto& p : periods) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [](const PeriodRecord* a, const PeriodRecord* b) {
    return a->endMs != b->endMs ? a->endMs > b->endMs : a->id > b->id;
  });
  return order;
}

}  // namespace

nlohmann::json PeriodsJson(const std::vector<PeriodRecord>& periods,
                           const std::vector<WinnerRecord>& winners) {
  auto list = nlohmann::json::array();
  for (const PeriodRecord* p : NewestFirst(periods)) {
    auto top = nlohmann::json::array();
    for (const auto& place : p->top)
      top.push_back(
          {{"place", place.place}, {"guid", place.guid}, {"name", place.name}, {"score", place.score}});
    nlohmann::json winner;  // null: nobody scored
    if (const PeriodPlace* first = p->Winner()) {
      const WinnerRecord* win = WinOf(*p, winners);
      winner = {{"guid", first->guid},
                {"name", first->name},
                {"score", first->score},
                {"claimed", win && win->claim.has_value()}};
    }
    list.push_back({{"start", FormatUtcTime(p->startMs)},
                    {"end", FormatUtcTime(p->endMs)},
                    {"players", p->players},
                    {"top", std::move(top)},
                    {"winner", std::move(winner)}});
  }
  return list;
}

void PrintPeriods(const std::vector<PeriodRecord>& periods, const std::vector<WinnerRecord>& winners,
                  std::ostream& out) {
  if (periods.empty()) {
    out << "no rating period has ended yet\n";
    return;
  }
  for (const PeriodRecord* p : NewestFirst(periods)) {
    out << "period " << FormatUtcTime(p->startMs) << " to " << FormatUtcTime(p->endMs) << ", " << p->players
        << " players\n";
    if (const PeriodPlace* first = p->Winner()) {
      const WinnerRecord* win = WinOf(*p, winners);
      out << "  winner: " << first->name << " (" << first->guid << "), " << first->score << " points, "
          << (win && win->claim ? "claimed" : "not claimed") << "\n";
    } else {
      out << "  winner: none (nobody scored)\n";
    }
    // The table is printed even when there is no winner, and stays empty for a period without
    // places.
    for (const auto& place : p->top)
      out << "  " << place.place << ". " << place.name << " (" << place.guid << ") " << place.score << "\n";
  }
}

}  // namespace server
