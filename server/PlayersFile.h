#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "server/Store.h"

namespace server {

// The players file: JSON Lines, UTF-8. The first line is the header
//   {"format":"zumi-players","version":1}
// and every further line is one player, every field of its record:
//   {"id":7,"guid":"...","name":"...","score":120,"scoredAt":1736110000000,"attempts":4,
//    "attemptsStamp":1736110000000,"adAttempts":3,"adDay":20094,"adCredits":0,
//    "createdAt":1736100000000,"credits":[{"startedAt":1736110000000},
//                                        {"startedAt":1736100000000,"fixedPoints":300}]}
// Times are milliseconds since 1970-01-01 UTC. "id" (a new one is given when it is missing) and
// "credits" (none) may be left out; every other field must be there. Empty lines are skipped.
// Winners' claims (names, towns, phone numbers) are never part of it.
inline constexpr const char* kPlayersFileFormat = "zumi-players";
inline constexpr int kPlayersFileVersion = 1;

// A players file refused: `line` is its 1-based line (0 when the fault is not one line's).
struct PlayersFileError : std::runtime_error {
  PlayersFileError(int64_t line, const std::string& message);
  int64_t line;
};

struct PlayersImported {
  int64_t players = 0;
  int64_t credits = 0;
  int64_t replaced = 0;  // players the database held before (only with `replace`)
};

// One player line, read and checked; `hasId` is false when the line gave no "id" (then
// `player.id` is 0).
struct PlayerLine {
  PlayerRecord player;
  bool hasId = false;
};

// The header line and one player's line, each without its newline: what every store's export
// writes.
std::string PlayersFileHeader();
std::string PlayerLineText(const PlayerRecord& player);
// Reads a players file whatever the store: checks the header and every line, and gives each
// player to `take` with its 1-based line number. Throws PlayersFileError (a fault of the file)
// or what `take` throws.
void ReadPlayersFile(std::istream& in, const std::function<void(const PlayerLine&, int64_t line)>& take);
// The message of a line whose identifier or id an earlier line had.
std::string RepeatedGuidMessage(const std::string& guid);
std::string RepeatedIdMessage(int64_t id);

// Writes every player of the database (with its open run credits) to `out`, in id order, from
// one consistent read: safe while a server runs on the file. Returns how many were written.
int64_t ExportPlayers(const std::filesystem::path& database, std::ostream& out);

// Reads a players file into the database in one transaction: either every line goes in or,
// on the first bad line (PlayersFileError) or a database fault (StoreError), nothing changes.
// A database that already holds players is refused unless `replace`, which drops them (and
// their run credits) first; winners and finished periods stay. The caller keeps servers off
// the file meanwhile: a running server holds its players in memory and would not see them.
PlayersImported ImportPlayers(const std::filesystem::path& database, std::istream& in, bool replace);

}  // namespace server
