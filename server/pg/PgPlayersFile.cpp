#include "server/pg/PgPlayersFile.h"

#include <istream>
#include <ostream>
#include <unordered_set>
#include <vector>

#include "server/pg/PgConnection.h"
#include "server/pg/PgPlayerRows.h"
#include "server/pg/PgSchema.h"

namespace server::pg {
namespace {

// Rows of one INSERT: 11 parameters each, well under the protocol's 65,535.
constexpr std::size_t kBatch = 1000;

// Builds "INSERT ... VALUES ($1, ...), (...)" for `rows` rows of `columns` values.
std::string MultiRowInsert(const std::string& head, std::size_t rows, int columns) {
  std::string sql = head + " VALUES ";
  int n = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (int c = 0; c < columns; ++c) sql += (c ? ", $" : "$") + std::to_string(++n);
    sql += ")";
  }
  return sql;
}

}  // namespace

int64_t ExportPlayers(const std::string& url, int64_t connectTimeoutMs, std::ostream& out) {
  PgConnection c(url, connectTimeoutMs);
  Migrate(c);
  int64_t written = 0;
  out << PlayersFileHeader() << '\n';
  // One snapshot, read in slices: whatever servers write meanwhile.
  c.Transaction(
      [&] {
        ReadPlayerSlices(c, [&](const std::vector<PlayerRecord>& slice) {
          for (const PlayerRecord& p : slice) out << PlayerLineText(p) << '\n';
          written += static_cast<int64_t>(slice.size());
        });
      },
      "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  out.flush();
  if (!out) throw StoreError("cannot write the players file");
  return written;
}

PlayersImported ImportPlayers(const std::string& url, int64_t connectTimeoutMs, std::istream& in,
                              bool replace) {
  PgConnection c(url, connectTimeoutMs);
  Migrate(c);
  PlayersImported result;
  c.Transaction([&] {
    // Every player at once: one "all" on the change feed (migrations/002), not a note each.
    c.Exec("SET LOCAL zumi.bulk = 'on'");
    c.Exec("SELECT pg_notify('zumi_players', 'all')");
    result.replaced = c.Exec("SELECT count(*) FROM players").Int(0, 0);
    if (result.replaced > 0) {
      if (!replace)
        throw PlayersFileError(0, "the database already holds " + std::to_string(result.replaced) +
                                      " players; import into an empty database, or give --replace to "
                                      "drop them first");
      c.Exec("DELETE FROM run_credits");
      c.Exec("DELETE FROM players");
    } else {
      // Credits left by players that are gone would land on imported ids.
      c.Exec("DELETE FROM run_credits");
    }

    // The database holds no players now, so a repeat can only be within the file: found here,
    // with its line. A line without an id takes the next after the highest so far, as in a
    // SQLite file.
    std::unordered_set<std::string> guids;
    std::unordered_set<int64_t> ids;
    int64_t highest = 0;
    std::vector<PlayerRecord> players;
    std::size_t creditRows = 0;
    auto flush = [&] {
      if (players.empty()) return;
      Params rows;
      // Every id is given here (1 or more): 11 values a row.
      for (const PlayerRecord& p : players) AddPlayerValues(rows, p);
      c.ExecParams(MultiRowInsert("INSERT INTO players(id, guid, name, score, scored_at, attempts, "
                                  "attempts_stamp, ad_attempts, ad_day, ad_credits, created_at)",
                                  players.size(), 11),
                   rows);
      if (creditRows > 0) {
        Params credits;
        for (const PlayerRecord& p : players) {
          int position = 0;
          for (const RunCredit& credit : p.credits)
            credits.Int(p.id).Int(position++).Int(credit.startedAtMs).OptInt(credit.fixedPoints);
        }
        c.ExecParams(MultiRowInsert("INSERT INTO run_credits(player_id, position, started_at, fixed_points)",
                                    creditRows, 4),
                     credits);
      }
      players.clear();
      creditRows = 0;
    };
    ReadPlayersFile(in, [&](const PlayerLine& read, int64_t line) {
      PlayerRecord p = read.player;
      if (!read.hasId) p.id = highest + 1;
      if (!guids.insert(p.guid).second) throw PlayersFileError(line, RepeatedGuidMessage(p.guid));
      if (!ids.insert(p.id).second) throw PlayersFileError(line, RepeatedIdMessage(p.id));
      highest = std::max(highest, p.id);
      ++result.players;
      result.credits += static_cast<int64_t>(p.credits.size());
      creditRows += p.credits.size();
      players.push_back(std::move(p));
      // Credits are four parameters each: a player with very many still fits one statement.
      if (players.size() >= kBatch || creditRows >= kBatch * 2) flush();
    });
    flush();
    // Players the store adds later without an id take them after the imported ones.
    c.ExecParams("SELECT setval('players_ids', $1, $2)",
                 Params().Int(std::max<int64_t>(highest, 1)).Text(highest > 0 ? "true" : "false"));
  });
  return result;
}

}  // namespace server::pg
