#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "server/Metrics.h"
#include "server/Settings.h"
#include "server/Store.h"

namespace server {

// The rules the operator can change while the tournament runs. The settings file gives the
// defaults; what the operator sets is kept in the database and wins over the file.
struct LiveRules {
  int64_t tournamentStartMs = 0;
  std::optional<int64_t> tournamentEndMs;
  int64_t periodMs = 0;
  bool ratingOpen = true;
  int versionOfApp = 0;

  static LiveRules Load(Store& store, const Settings& settings);
};

// The operator's writes, shared by the HTTP side and `zumi-server admin`. They touch only the
// operator's values and the question list, never the players, so they are safe while a server
// runs on the same file.
void StoreTournamentWindow(Store& store, int64_t startMs, std::optional<int64_t> endMs);
// The length of a rating period, from 1 second up to the settings' own limit.
void StorePeriodLength(Store& store, int64_t periodMs);
void StoreRatingOpen(Store& store, bool open);
void StoreVersionOfApp(Store& store, int version);
// Validates the list (QuestionListError), stores it as the next version and returns that version.
int PublishQuestionList(Store& store, const std::string& plainJson, int64_t nowMs);

// The counts of refused scores, kept as meta "refused.<reason>".
ScoreRefusals LoadRefusals(Store& store);
void StoreRefusals(Store& store, const ScoreRefusals& refusals);
// The same as writes for a group commit.
std::vector<StoreWrite> RefusalWrites(const ScoreRefusals& refusals);
nlohmann::json RefusalsJson(const ScoreRefusals& refusals);

// The winners and their claims as the operator sees them (contact data included: for the
// operator's eyes, never for the log).
nlohmann::json ClaimsJson(const std::vector<WinnerRecord>& winners);

}  // namespace server
