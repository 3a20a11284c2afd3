#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "server/Database.h"
#include "server/Settings.h"

namespace server {

// `zumi-server admin COMMAND ...`, acting on the database named in the settings (a SQLite
// file, or a URL that `openUrl` opens). Safe
// while a server runs on the same file: it changes only the operator's values and the
// question list, which the running server picks up at its next request.
//   status                          the rules in force, the versions, the number of players
//   tournament START END|none       the tournament window (YYYY-MM-DDTHH:MM:SSZ)
//   rating open|close               open or close the rating
//   publish-questions FILE          validate a plain JSON question list and publish it
//   app-version N                   the newest app version
//   claims                          the winners and their claims
//   history                         the finished periods: their top ten and winner
//   export-players FILE             every player to a new players file (server/PlayersFile.h)
//   import-players [--replace] FILE the players of a file into the database, all or none;
//                                   refused while a server runs on the database
// Returns the process exit code.
int RunAdminCommand(const std::vector<std::string>& args, const Settings& settings, std::ostream& out,
                    std::ostream& err, const DatabaseOpener& openUrl = {});

// The usage text of the admin subcommands.
std::string AdminUsage();

}  // namespace server
