/*
 * Carries out one operator command on the server's database and returns an exit code: 0 when done,
 * 1 when the work failed, 2 when the command or its arguments were turned down. RunAdminCommand
 * opens the database, then hands the two players-file commands to RunPlayersCommand, which works
 * on the Database itself; the others share a Store opened from it. Results go to out and
 * complaints to err. The steps report trouble by throwing, and the handlers at the end of
 * RunAdminCommand turn that into a message and a 1.
 */
#include "server/AdminCommand.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/Database.h"
#include "server/DatabaseLock.h"
#include "server/Overrides.h"
#include "server/PeriodHistory.h"
#include "server/PlayersFile.h"
#include "server/QuestionList.h"

namespace server {
namespace {

using nlohmann::json;

// Wall-clock time, because the publication time is stored and must still mean something after a
// restart.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Reads everything from the store again, so after the tournament command it shows what was really
// saved. An open-ended tournament prints "none", and a store without a question list prints
// version 0. The player count comes from loading all the players.
void PrintStatus(Store& store, const Settings& settings, std::ostream& out) {
  const LiveRules rules = LiveRules::Load(store, settings);
  const auto questions = store.LatestQuestions();
  out << "tournament start: " << FormatUtcTime(rules.tournamentStartMs) << "\n"
      << "tournament end:   " << (rules.tournamentEndMs ? FormatUtcTime(*rules.tournamentEndMs) : "none")
      << "\n"
      << "rating:           " << (rules.ratingOpen ? "open" : "closed") << "\n"
      << "app version:      " << rules.versionOfApp << "\n"
      << "question list:    version " << (questions ? questions->version : 0) << "\n"
      << "players:          " << store.LoadPlayers().size() << "\n";
  const ScoreRefusals refused = LoadRefusals(store);
  out << "refused scores:   " << refused.implausible << " implausible, " << refused.checkValue
      << " with a wrong check value, " << refused.closed << " while closed, " << refused.other << " other\n";
}

int RunPlayersCommand(const std::vector<std::string>& args, Database& database, std::ostream& out,
                      std::ostream& err) {
  const std::string& command = args[0];
  // Only import-players with --replace as its second word may have three words. "import-players a
  // b" and "export-players --replace f" leave this false, fail the count below and return 2.
  const bool replace = command == "import-players" && args.size() == 3 && args[1] == "--replace";
  if (args.size() != (replace ? 3u : 2u)) {
    err << "admin " << command << ": expected " << (command == "import-players" ? "[--replace] " : "")
        << "FILE\n"
        << AdminUsage();
    return 2;
  }
  const std::filesystem::path file = args.back();
  if (command == "export-players") {
    // A new file only, written beside its place and renamed: never half a file, never over
    // one the operator meant to keep.
    if (std::filesystem::exists(file)) {
      err << "admin export-players: " << file.string() << " already exists; give a new name\n";
      return 1;
    }
    // The same directory means the same file system, so the rename need not copy any data. A
    // partial file left by an interrupted run is overwritten.
    const std::filesystem::path partial = file.string() + ".partial";
    int64_t written = 0;
    try {
      std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
      if (!stream) {
        err << "admin export-players: cannot write " << partial.string() << "\n";
        return 1;
      }
      written = database.ExportPlayers(stream);
      stream.close();
      // Buffered data is written out by close, so a full disk may show only now. Testing before
      // the rename keeps a cut-off file from getting the final name.
      if (!stream) throw StoreError("cannot write " + partial.string());
      std::filesystem::rename(partial, file);
    } catch (...) {
      // The error_code form of remove does not throw on a file system error, so the first error is
      // the one that reaches RunAdminCommand.
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      throw;
    }
    out << "exported " << written << " players to " << file.string() << "\n";
    return 0;
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    err << "admin import-players: cannot read " << file.string() << "\n";
    return 1;
  }
  try {
    const PlayersImported imported = database.ImportPlayers(stream, replace);
    out << "imported " << imported.players << " players (" << imported.credits << " run credits)";
    if (imported.replaced > 0) out << " in place of " << imported.replaced;
    out << " from " << file.string() << "\n";
  } catch (const PlayersFileError& e) {
    err << "admin import-players: " << file.string() << ": " << e.what() << "; nothing was imported\n";
    return 1;
  } catch (const DatabaseInUse&) {
    err << "admin import-players: a zumi-server is running on " << database.Display()
        << "; it keeps its players in memory and would not see the import. Stop it, import, start it again.\n";
    return 1;
  }
  return 0;
}

}  // namespace

// Written by hand, apart from the branches of RunAdminCommand, so a new command must be added in
// both places.
std::string AdminUsage() {
  return "zumi-server admin [--db FILE|URL] [--settings FILE] COMMAND\n"
         "  status                        the rules in force, versions and players\n"
         "  tournament START END|none     set the tournament window (YYYY-MM-DDTHH:MM:SSZ)\n"
         "  rating open|close             open or close the rating\n"
         "  publish-questions FILE        validate a plain JSON question list and publish it\n"
         "  app-version N                 set the newest app version\n"
         "  claims                        list the winners and their claims\n"
         "  history                       the finished periods: their top ten and winner\n"
         "  export-players FILE           write every player to a new players file (JSON Lines)\n"
         "  import-players [--replace] FILE  read a players file into the database (all or nothing;\n"
         "                                stop the server first; --replace drops the players it holds)\n";
}

int RunAdminCommand(const std::vector<std::string>& args, const Settings& settings, std::ostream& out,
                    std::ostream& err, const DatabaseOpener& openUrl) {
  if (args.empty()) {
    err << AdminUsage();
    return 2;
  }
  const std::string& command = args[0];
  // Counts the words after the command: "rating open" has two words and passes expect(1). It
  // prints the complaint itself, so the caller has only to return 2.
  auto expect = [&](std::size_t count) {
    if (args.size() == count + 1) return true;
    err << "admin " << command << ": expected " << count << " argument(s)\n" << AdminUsage();
    return false;
  };
  try {
    // Opened before the command word is looked at, so even an unknown command first needs a
    // database that opens.
    const auto database = OpenDatabase(settings, openUrl);
    if (command == "export-players" || command == "import-players")
      return RunPlayersCommand(args, *database, out, err);
    const auto opened = database->OpenStore();
    Store& store = *opened;
    if (command == "status") {
      if (!expect(0)) return 2;
      PrintStatus(store, settings, out);
    } else if (command == "tournament") {
      if (!expect(2)) return 2;
      const int64_t start = ParseUtcTime(args[1]);
      std::optional<int64_t> end;
      // Both times are parsed before anything is stored, so an exception from either leaves the
      // old window in place.
      if (args[2] != "none") end = ParseUtcTime(args[2]);
      StoreTournamentWindow(store, start, end);
      PrintStatus(store, settings, out);
    } else if (command == "rating") {
      if (!expect(1)) return 2;
      if (args[1] != "open" && args[1] != "close") {
        err << "admin rating: say open or close\n";
        return 2;
      }
      StoreRatingOpen(store, args[1] == "open");
      out << "rating " << (args[1] == "open" ? "open" : "closed") << "\n";
    } else if (command == "publish-questions") {
      if (!expect(1)) return 2;
      std::ifstream in(args[1], std::ios::binary);
      if (!in) {
        err << "admin publish-questions: cannot read " << args[1] << "\n";
        return 1;
      }
      std::ostringstream text;
      text << in.rdbuf();
      // Takes the whole file as one text. A refused list arrives as QuestionListError and has its
      // own message below.
      const int version = PublishQuestionList(store, text.str(), NowMs());
      out << "published question list version " << version << "\n";
    } else if (command == "app-version") {
      if (!expect(1)) return 2;
      int version = -1;
      const auto& t = args[1];
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), version);
      // from_chars takes neither spaces nor a plus sign and stops at the first other character, so
      // "12a" fails the end test. An empty word or a number too large sets ec, and "-3" is read
      // but falls to the last test.
      if (ec != std::errc() || end != t.data() + t.size() || version < 0) {
        err << "admin app-version: expected a whole number of 0 or more\n";
        return 2;
      }
      StoreVersionOfApp(store, version);
      out << "app version " << version << "\n";
    } else if (command == "claims") {
      if (!expect(0)) return 2;
      const json list = ClaimsJson(store.Winners());
      // Bytes that are not valid UTF-8 are replaced, since by default dump would throw and one bad
      // entry would hide the whole list. Letters outside ASCII are printed as they are, not as
      // escapes.
      out << list.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else if (command == "history") {
      if (!expect(0)) return 2;
      PrintPeriods(store.Periods(), store.Winners(), out);
    } else {
      err << "admin: unknown command " << command << "\n" << AdminUsage();
      return 2;
    }
  } catch (const QuestionListError& e) {
    err << "question list refused: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Takes any other standard exception, whether from opening the database or from the command
    // itself, and names the command in the message.
    err << "admin " << command << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace server
