/*
 * Translates between PlayerRecord and the rows of players and run_credits. Reads fetch the players
 * first and their credits second, both ordered by player id, so that one forward pass can join
 * them. ReadAllPlayers gathers the slices of ReadPlayerSlices inside one transaction, while
 * ReadPlayers serves a caller's own condition. Values are matched by position only, so a change to
 * the columns must be made in the SQL, the writers and PlayerFromRow together.
 */
#include "server/pg/PgPlayerRows.h"

namespace server::pg {

void AddPlayerValues(Params& values, const PlayerRecord& p) {
  // With an id this adds 11 values, without one 10; the caller's column list must match.
  if (p.id > 0) values.Int(p.id);
  values.Text(p.guid);
  AddPlayerState(values, p);
  values.Int(p.createdAtMs);
}

void AddPlayerState(Params& values, const PlayerRecord& p) {
  values.Bytes(p.name)
      .Int(p.score)
      .Int(p.scoredAtMs)
      .Int(p.attempts)
      .Int(p.attemptsStampMs)
      .Int(p.adAttempts)
      .Int(p.adDay)
      .Int(p.adCredits);
}

PlayerRecord PlayerFromRow(const PgResult& rows, int r) {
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
  return p;
}

void AttachCredits(const PgResult& credits, std::vector<PlayerRecord>::iterator first,
                   std::vector<PlayerRecord>::iterator last) {
  AttachToParents(credits, first, last, [&](PlayerRecord& player, int r) {
    RunCredit credit;
    credit.startedAtMs = credits.Int(r, 1);
    // A NULL here leaves the credit's fixedPoints at its default, since Int would throw on it.
    if (!credits.IsNull(r, 2)) credit.fixedPoints = credits.Int(r, 2);
    player.credits.push_back(credit);
  });
}

std::vector<PlayerRecord> ReadPlayers(PgConnection& c, const std::string& where, const Params& params) {
  std::vector<PlayerRecord> players;
  const PgResult rows = c.ExecParams(
      std::string("SELECT ") + kPlayerColumns + " FROM players WHERE " + where + " ORDER BY id", params);
  for (int r = 0; r < rows.Rows(); ++r) players.push_back(PlayerFromRow(rows, r));
  if (players.empty()) return players;
  // The same condition and parameters are used again as a subquery, so $1 keeps its meaning in
  // both statements.
  const PgResult credits = c.ExecParams(
      "SELECT player_id, started_at, fixed_points FROM run_credits WHERE player_id IN (SELECT id FROM players "
      "WHERE " +
          where + ") ORDER BY player_id, position",
      params);
  AttachCredits(credits, players.begin(), players.end());
  return players;
}

void ReadPlayerSlices(PgConnection& c, const std::function<void(std::vector<PlayerRecord>& slice)>& take) {
  const std::string selectPlayers =
      std::string("SELECT ") + kPlayerColumns + " FROM players WHERE id > $1 ORDER BY id LIMIT $2";
  std::vector<PlayerRecord> slice;
  // Paging goes by id, not by offset, and starts above 0, so only positive ids are found. 45,000
  // players come as 20,000, 20,000 and 5,000, and the short slice ends the loop; with exactly
  // 40,000, a third, empty query ends it.
  for (int64_t after = 0;;) {
    const PgResult rows = c.ExecParams(selectPlayers, Params().Int(after).Int(kPlayerSlice));
    if (rows.Rows() == 0) break;
    slice.clear();
    for (int r = 0; r < rows.Rows(); ++r) slice.push_back(PlayerFromRow(rows, r));
    // Read before `take` runs, which may move the records out of the slice.
    const int64_t last = slice.back().id;
    // This slice's credits, both lists in player id order.
    const PgResult credits = c.ExecParams(
        "SELECT player_id, started_at, fixed_points FROM run_credits WHERE player_id > $1 AND player_id <= $2 "
        "ORDER BY player_id, position",
        Params().Int(after).Int(last));
    AttachCredits(credits, slice.begin(), slice.end());
    take(slice);
    if (rows.Rows() < kPlayerSlice) break;
    after = last;
  }
}

std::vector<PlayerRecord> ReadAllPlayers(PgConnection& c) {
  std::vector<PlayerRecord> players;
  // Repeatable read gives all the slice queries one snapshot, so a write committed between two
  // slices cannot show up in half of the list.
  c.Transaction(
      [&] {
        ReadPlayerSlices(c, [&](std::vector<PlayerRecord>& slice) {
          players.insert(players.end(), std::make_move_iterator(slice.begin()),
                         std::make_move_iterator(slice.end()));
        });
      },
      "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  return players;
}

}  // namespace server::pg
