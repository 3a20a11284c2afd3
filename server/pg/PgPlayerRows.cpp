#include "server/pg/PgPlayerRows.h"

namespace server::pg {

std::vector<PlayerRecord> ReadPlayers(PgConnection& c, const std::string& where, const Params& params) {
  std::vector<PlayerRecord> players;
  const PgResult rows = c.ExecParams(
      "SELECT id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, ad_credits, "
      "created_at, version FROM players WHERE " +
          where + " ORDER BY id",
      params);
  for (int r = 0; r < rows.Rows(); ++r) {
    PlayerRecord p;
    p.id = rows.Int(r, 0);
    p.guid = rows.Text(r, 1);
    p.name = rows.Bytes(r, 2);
    p.score = rows.Int(r, 3);
    p.scoredAtMs = rows.Int(r, 4);
    p.attempts = static_cast<int>(rows.Int(r, 5));
    p.attemptsStampMs = rows.Int(r, 6);
    p.adAttempts = static_cast<int>(rows.Int(r, 7));
    p.adDay = rows.Int(r, 8);
    p.adCredits = static_cast<int>(rows.Int(r, 9));
    p.createdAtMs = rows.Int(r, 10);
    p.version = rows.Int(r, 11);
    players.push_back(std::move(p));
  }
  if (players.empty()) return players;
  const PgResult credits = c.ExecParams(
      "SELECT player_id, started_at, fixed_points FROM run_credits WHERE player_id IN (SELECT id FROM players "
      "WHERE " +
          where + ") ORDER BY player_id, position",
      params);
  auto it = players.begin();
  for (int r = 0; r < credits.Rows(); ++r) {
    const int64_t id = credits.Int(r, 0);
    while (it != players.end() && it->id < id) ++it;
    if (it == players.end()) break;
    if (it->id != id) continue;
    RunCredit credit;
    credit.startedAtMs = credits.Int(r, 1);
    if (!credits.IsNull(r, 2)) credit.fixedPoints = credits.Int(r, 2);
    it->credits.push_back(credit);
  }
  return players;
}

}  // namespace server::pg
