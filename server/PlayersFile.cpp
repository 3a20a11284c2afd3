/*
 * Exports and imports the players as a text file: a header line, then one JSON object per line.
 * Export walks the players and their run credits side by side within one read transaction. Import
 * reads the lines one at a time, checks each and inserts it at once, all inside one write
 * transaction, so an error on a late line undoes the earlier ones too. Both open the database
 * through the store first, and the line reader itself knows nothing of the database.
 */
#include "server/PlayersFile.h"

#include <array>
#include <istream>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "server/SqlitePlayerRows.h"
#include "server/SqliteStatement.h"
#include "server/SqliteStore.h"

namespace server {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

// One connection of our own: the bulk work needs its transaction and statements, and the
// schema is the store's (opened once first, so an older file is migrated as usual).
SqliteFile OpenForBulkWork(const std::filesystem::path& file) {
  { SqliteStore migrated(file); }
  // The store object above is gone by now, so its connection does not compete with this one. The
  // flags leave out creation, as the file must exist after that first open.
  SqliteFile opened = OpenSqliteFile(file, SQLITE_OPEN_READWRITE);
  // Waits up to five seconds for a lock held by another connection before giving up with a busy
  // error.
  sqlite3_busy_timeout(opened.get(), 5000);
  // Has SQLite sync to disk at the commit, so a finished import survives a power loss.
  ExecSql(opened.get(), "PRAGMA synchronous=FULL");
  // A million rows and their identifier index fit in the cache: fewer pages written twice.
  ExecSql(opened.get(), "PRAGMA cache_size=-262144");
  return opened;
}

// The number fields of a player line, in the order of their columns in the insert.
struct NumberField {
  // Both bounds are inclusive.
  const char* key;
  int64_t min;
  int64_t max;
};
constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
// ReadPlayersFile picks the values by position, so a change of order here must be made there as
// well. The fields stored as int are capped at kIntMax, which keeps the casts there from losing
// bits.
constexpr std::array<NumberField, 8> kNumbers = {{{"score", 0, kInt64Max},
                                                  {"scoredAt", 0, kInt64Max},
                                                  {"attempts", 0, kIntMax},
                                                  {"attemptsStamp", 0, kInt64Max},
                                                  {"adAttempts", 0, kIntMax},
                                                  {"adDay", 0, kInt64Max},
                                                  {"adCredits", 0, kIntMax},
                                                  {"createdAt", 0, kInt64Max}}};

// Must accept every key that PlayerLineText writes, or an exported file could not be read back.
bool KnownKey(const std::string& key) {
  if (key == "id" || key == "guid" || key == "name" || key == "credits") return true;
  for (const NumberField& f : kNumbers)
    if (key == f.key) return true;
  return false;
}

// Reads a required whole number within min and max. A number written as 5.0 or 1e3 is refused,
// since the parser holds it as a floating-point value.
int64_t Number(const json& object, const char* key, int64_t min, int64_t max, int64_t line) {
  const auto it = object.find(key);
  if (it == object.end()) throw PlayersFileError(line, std::string("\"") + key + "\" is missing");
  if (!it->is_number_integer())
    throw PlayersFileError(line, std::string("\"") + key + "\" is not a whole number");
  // Must come before the conversion to int64_t: 9223372036854775808 fits an unsigned 64-bit value
  // but would turn negative when converted.
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(kInt64Max))
    throw PlayersFileError(line, std::string("\"") + key + "\" is out of range");
  const int64_t value = it->get<int64_t>();
  if (value < min || value > max)
    throw PlayersFileError(line, std::string("\"") + key + "\" is out of range (" + std::to_string(min) +
                                     " to " + std::to_string(max) + ")");
  return value;
}

// The key is required even where the text may be empty: a player without a name is written as
// "name":"", not left out.
std::string Text(const json& object, const char* key, bool mayBeEmpty, int64_t line) {
  const auto it = object.find(key);
  if (it == object.end()) throw PlayersFileError(line, std::string("\"") + key + "\" is missing");
  if (!it->is_string()) throw PlayersFileError(line, std::string("\"") + key + "\" is not a string");
  std::string value = it->get<std::string>();
  if (!mayBeEmpty && value.empty()) throw PlayersFileError(line, std::string("\"") + key + "\" is empty");
  return value;
}

// Parses without exceptions, so broken JSON gets the same message as a wrong format. The object
// test has to stand before value(), which throws on anything but an object.
void CheckHeader(const std::string& text, int64_t line) {
  const json header = json::parse(text, nullptr, false);
  if (header.is_discarded() || !header.is_object() || header.value("format", json()) != kPlayersFileFormat)
    throw PlayersFileError(line, std::string("not a players file: the first line must be {\"format\":\"") +
                                     kPlayersFileFormat +
                                     "\",\"version\":" + std::to_string(kPlayersFileVersion) + "}");
  // A header without a version gives null here and is refused as version null.
  const json version = header.value("version", json());
  if (version != kPlayersFileVersion)
    throw PlayersFileError(line, "players file version " + version.dump() +
                                     " is not known here (this one reads " +
                                     std::to_string(kPlayersFileVersion) + ")");
}

int64_t CountPlayers(sqlite3* db) {
  SqliteStatement count(db, "SELECT count(*) FROM players");
  count.Step();
  return count.Int(0);
}

// Renders text for an error message as a JSON string, so control characters show as escapes and
// invalid UTF-8 is replaced instead of making dump throw.
std::string Quoted(const std::string& text) {
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

PlayersFileError::PlayersFileError(int64_t at, const std::string& message)
    : std::runtime_error(at > 0 ? "line " + std::to_string(at) + ": " + message : message), line(at) {}

// The ordered JSON type keeps "format" in front; the plain one would sort the keys.
std::string PlayersFileHeader() {
  return ordered{{"format", kPlayersFileFormat}, {"version", kPlayersFileVersion}}.dump();
}

// One player as one line. A line break inside a name is escaped by dump, so it cannot split the
// record. Invalid UTF-8 in a name is written as the replacement character, because the strict
// handler would throw and end the export at that player. "credits" is left out when there are
// none.
std::string PlayerLineText(const PlayerRecord& p) {
  ordered line = {{"id", p.id},
                  {"guid", p.guid},
                  {"name", p.name},
                  {"score", p.score},
                  {"scoredAt", p.scoredAtMs},
                  {"attempts", p.attempts},
                  {"attemptsStamp", p.attemptsStampMs},
                  {"adAttempts", p.adAttempts},
                  {"adDay", p.adDay},
                  {"adCredits", p.adCredits},
                  {"createdAt", p.createdAtMs}};
  if (!p.credits.empty()) {
    ordered list = ordered::array();
    for (const RunCredit& c : p.credits) {
      ordered credit = {{"startedAt", c.startedAtMs}};
      // Left out when not set, since the reader takes a missing key as not set and 0 as a real
      // value.
      if (c.fixedPoints) credit["fixedPoints"] = *c.fixedPoints;
      list.push_back(std::move(credit));
    }
    line["credits"] = std::move(list);
  }
  return line.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

std::string RepeatedGuidMessage(const std::string& guid) {
  return "the identifier " + Quoted(guid) + " is on an earlier line too";
}

std::string RepeatedIdMessage(int64_t id) {
  return "the id " + std::to_string(id) + " is on an earlier line too";
}

void ReadPlayersFile(std::istream& in, const std::function<void(const PlayerLine&, int64_t line)>& take) {
  std::string text;
  int64_t line = 0;
  bool headerSeen = false;
  while (std::getline(in, text)) {
    ++line;
    // Files saved with Windows line ends leave a carriage return that getline keeps.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Blank lines are skipped but still counted, so the line numbers in messages match what an
    // editor shows. The header is the first line that is not blank.
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    if (!headerSeen) {
      CheckHeader(text, line);
      headerSeen = true;
      continue;
    }
    json object;
    try {
      object = json::parse(text);
    } catch (const json::parse_error& e) {
      throw PlayersFileError(line, std::string("not valid JSON (") + e.what() + ")");
    }
    if (!object.is_object()) throw PlayersFileError(line, "not a JSON object");
    // Refusing unknown keys matters most for the optional ones: a misspelled "credits" would
    // otherwise pass and the player's credits would be lost without a word.
    for (const auto& [key, value] : object.items())
      if (!KnownKey(key)) throw PlayersFileError(line, "unknown field " + Quoted(key));

    PlayerLine read;
    PlayerRecord& p = read.player;
    // Remembered apart from the id, which the import may set only when the file gave one; 0 is not
    // a valid id in the file.
    read.hasId = object.contains("id");
    if (read.hasId) p.id = Number(object, "id", 1, kInt64Max, line);
    p.guid = Text(object, "guid", false, line);
    p.name = Text(object, "name", true, line);
    int64_t numbers[kNumbers.size()];
    for (std::size_t i = 0; i < kNumbers.size(); ++i)
      numbers[i] = Number(object, kNumbers[i].key, kNumbers[i].min, kNumbers[i].max, line);
    p.score = numbers[0];
    p.scoredAtMs = numbers[1];
    p.attempts = static_cast<int>(numbers[2]);
    p.attemptsStampMs = numbers[3];
    p.adAttempts = static_cast<int>(numbers[4]);
    p.adDay = numbers[5];
    p.adCredits = static_cast<int>(numbers[6]);
    p.createdAtMs = numbers[7];
    if (const auto credits = object.find("credits"); credits != object.end()) {
      if (!credits->is_array()) throw PlayersFileError(line, "\"credits\" is not a list");
      for (const json& credit : *credits) {
        if (!credit.is_object()) throw PlayersFileError(line, "a run credit is not a JSON object");
        for (const auto& [key, value] : credit.items())
          if (key != "startedAt" && key != "fixedPoints")
            throw PlayersFileError(line, "unknown field " + Quoted(key) + " in a run credit");
        RunCredit c;
        c.startedAtMs = Number(credit, "startedAt", 0, kInt64Max, line);
        // An explicit null counts as present here and is refused as not a whole number.
        if (credit.contains("fixedPoints")) c.fixedPoints = Number(credit, "fixedPoints", 0, kInt64Max, line);
        p.credits.push_back(c);
      }
    }
    take(read, line);
  }
  // The loop ends the same way at the end of the file and on a read failure, so this tells them
  // apart. It stands before the header test, or a failure at the very start would be reported as
  // an empty file.
  if (in.bad()) throw PlayersFileError(line, "cannot read the players file");
  if (!headerSeen) throw PlayersFileError(0, "the players file is empty (not even its header line)");
}

// Returns the number of players written. The work is a merge of two sorted lists: the credit
// cursor only moves forward, and no query per player is needed.
int64_t ExportPlayers(const std::filesystem::path& database, std::ostream& out) {
  const SqliteFile file = OpenForBulkWork(database);
  sqlite3* db = file.get();
  // One read transaction: the players and their credits as of one moment, whatever a server
  // writes meanwhile (WAL readers do not block it).
  ExecSql(db, "BEGIN");
  SqliteStatement players(db, kSelectPlayersSql);
  SqliteStatement credits(db, kSelectCreditsSql);
  out << PlayersFileHeader() << '\n';
  // The cursor always rests on the first credit not yet used. With credits of players 2, 5, 5 and
  // players 3 and 5, player 3 skips the credit of 2 and gets none, and player 5 takes the other
  // two.
  bool creditRow = credits.Step();
  int64_t written = 0;
  while (players.Step()) {
    PlayerRecord p = PlayerFromRow(players);
    // Both lists come in player order: credits of players that are gone are passed over.
    while (creditRow && credits.Int(0) < p.id) creditRow = credits.Step();
    while (creditRow && credits.Int(0) == p.id) {
      p.credits.push_back(CreditFromRow(credits));
      creditRow = credits.Step();
    }
    out << PlayerLineText(p) << '\n';
    ++written;
  }
  // Ends both reads before the commit, so that the snapshot is let go there.
  players.Reset();
  credits.Reset();
  ExecSql(db, "COMMIT");
  // Buffered output may fail only when it is flushed, so the stream is tested after this and not
  // before.
  out.flush();
  if (!out) throw StoreError("cannot write the players file");
  return written;
}

// Either the whole file goes in or the database stays as it was. Existing players are dropped only
// when replace is set; otherwise they make the import fail before anything is deleted.
PlayersImported ImportPlayers(const std::filesystem::path& database, std::istream& in, bool replace) {
  const SqliteFile file = OpenForBulkWork(database);
  sqlite3* db = file.get();
  PlayersImported result;
  SqliteStatement insertPlayer(
      db,
      "INSERT INTO players(id, guid, name, score, scored_at, attempts, attempts_stamp, ad_attempts, ad_day, "
      "ad_credits, created_at) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
  SqliteStatement insertCredit(db,
                               "INSERT INTO run_credits(player_id, started_at, fixed_points) VALUES(?,?,?)");

  // Takes the write lock at once rather than at the first change, so no other connection can add
  // players between the count and the inserts.
  ExecSql(db, "BEGIN IMMEDIATE");
  try {
    result.replaced = CountPlayers(db);
    if (result.replaced > 0) {
      if (!replace)
        throw PlayersFileError(0, "the database already holds " + std::to_string(result.replaced) +
                                      " players; import into an empty database, or give --replace to "
                                      "drop them first");
      ExecSql(db, "DELETE FROM run_credits");
      ExecSql(db, "DELETE FROM players");
    } else {
      // Credits left by players that are gone would land on imported ids.
      ExecSql(db, "DELETE FROM run_credits");
    }

    ReadPlayersFile(in, [&](const PlayerLine& read, int64_t line) {
      const PlayerRecord& p = read.player;
      // Without an id the file's next rowid.
      const std::optional<int64_t> id = read.hasId ? std::optional<int64_t>(p.id) : std::nullopt;
      insertPlayer.Bind(id, p.guid, p.name, p.score, p.scoredAtMs, p.attempts, p.attemptsStampMs,
                        p.adAttempts, p.adDay, p.adCredits, p.createdAtMs);
      // Receives SQLite's extended result code, which tells a repeated identifier from a repeated
      // id; other failures go on unchanged.
      int error = 0;
      try {
        insertPlayer.Step(&error);
      } catch (const StoreError&) {
        if (error == SQLITE_CONSTRAINT_UNIQUE) throw PlayersFileError(line, RepeatedGuidMessage(p.guid));
        if (error == SQLITE_CONSTRAINT_PRIMARYKEY) throw PlayersFileError(line, RepeatedIdMessage(p.id));
        throw;
      }
      // Read before the credits are inserted, because those inserts change the last rowid. It also
      // gives the id SQLite chose when the line had none.
      const int64_t stored = sqlite3_last_insert_rowid(db);
      ++result.players;
      for (const RunCredit& c : p.credits) {
        insertCredit.Bind(stored, c.startedAtMs, c.fixedPoints).Step();
        ++result.credits;
      }
    });
    // SQLite refuses to commit while a writing statement is still active, so both are reset first.
    insertPlayer.Reset();
    insertCredit.Reset();
    // Inside the try block, so a commit that fails is rolled back as well.
    ExecSql(db, "COMMIT");
  } catch (...) {
    insertPlayer.Reset();
    insertCredit.Reset();
    // The result is ignored on purpose: the error that led here is the one the caller needs, and
    // it is rethrown next.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return result;
}

}  // namespace server
