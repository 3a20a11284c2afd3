// zumi-server: the rating hub and web service of the game.
//   zumi-server [--listen HOST:PORT] [--db FILE|URL] [--settings FILE] [--log-format text|json]
//   zumi-server --version
//   zumi-server admin [--db FILE|URL] [--settings FILE] COMMAND ...
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

#include "server/AdminCommand.h"
#include "server/Database.h"
#include "server/RatingServer.h"
#include "server/ServerLog.h"
#include "server/Settings.h"
#include "server/pg/PostgresDatabase.h"
#include "zumi/BuildVersion.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: zumi-server [--listen HOST:PORT] [--db FILE|URL] [--settings FILE] [--log-format text|json]\n"
         "       (port 0 picks a free port; secrets from ZUMI_PAYLOAD_KEY, ZUMI_ADMIN_TOKEN\n"
         "        and ZUMI_TOKEN_SECRET; the database a SQLite file or\n"
         "        postgresql://USER:PASSWORD@HOST:PORT/DATABASE)\n"
         "       zumi-server --version\n"
      << "       " << server::AdminUsage();
}

struct CommandLine {
  bool admin = false;
  bool version = false;
  std::optional<std::string> listen, database, settingsFile, logFormat;
  std::vector<std::string> rest;
};

std::optional<CommandLine> Parse(int argc, char** argv) {
  CommandLine line;
  int i = 1;
  if (argc == 2 && std::string(argv[1]) == "--version") {
    line.version = true;
    return line;
  }
  if (i < argc && std::string(argv[i]) == "admin") {
    line.admin = true;
    ++i;
  }
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--listen" && !line.admin) {
      if (!value(line.listen)) return std::nullopt;
    } else if (arg == "--db") {
      if (!value(line.database)) return std::nullopt;
    } else if (arg == "--settings") {
      if (!value(line.settingsFile)) return std::nullopt;
    } else if (arg == "--log-format" && !line.admin) {
      if (!value(line.logFormat)) return std::nullopt;
    } else if (line.admin && (arg.empty() || arg[0] != '-' || !line.rest.empty())) {
      line.rest.push_back(arg);
    } else {
      return std::nullopt;
    }
  }
  return line;
}

// Every connection is a descriptor: take all the system allows this process. Returns what was
// done, for the log.
std::string RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return "descriptor limit unknown";
  rlim_t wanted = limit.rlim_max;
  if (wanted == RLIM_INFINITY) {
    // The kernel refuses an infinite soft limit for descriptors; its own ceiling serves.
    wanted = 1 << 20;
    if (std::FILE* f = std::fopen("/proc/sys/fs/nr_open", "r")) {
      unsigned long ceiling = 0;
      if (std::fscanf(f, "%lu", &ceiling) == 1 && ceiling > 0) wanted = ceiling;
      std::fclose(f);
    }
  }
  if (limit.rlim_cur >= wanted) return "descriptor limit " + std::to_string(limit.rlim_cur);
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = wanted;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
    return "descriptor limit " + std::to_string(before) + " (cannot raise it)";
  return "descriptor limit raised from " + std::to_string(before) + " to " + std::to_string(wanted);
}

server::Settings Configure(const CommandLine& line) {
  server::Settings settings;
  std::string file;
  if (line.settingsFile) file = *line.settingsFile;
#ifdef ZUMI_DEFAULT_SETTINGS
  // A development build finds the project's own settings by itself.
  else if (std::filesystem::exists(ZUMI_DEFAULT_SETTINGS))
    file = ZUMI_DEFAULT_SETTINGS;
#endif
  if (!file.empty()) settings = server::LoadSettings(file);
  if (line.listen) server::ParseListenAddress(settings, *line.listen);
  if (line.database) settings.databasePath = *line.database;
  server::ApplyEnvironment(settings);
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  const auto line = Parse(argc, argv);
  if (!line || (!line->admin && !line->rest.empty())) {
    Usage(std::cerr);
    return 2;
  }
  if (line->version) {
    std::cout << "zumi-server " << zumi::kVersion << " (commit " << zumi::kCommit << ")\n";
    return 0;
  }
  if (line->logFormat && !server::ServerLog::SetFormat(*line->logFormat)) {
    std::cerr << "zumi-server: --log-format is text or json\n";
    return 2;
  }
  server::Settings settings;
  try {
    settings = Configure(*line);
  } catch (const std::exception& e) {
    std::cerr << "zumi-server: " << e.what() << "\n";
    return 2;
  }
  if (line->admin)
    return server::RunAdminCommand(line->rest, settings, std::cout, std::cerr,
                                   server::pg::OpenPostgresDatabase);

  if (settings.payloadKey.empty()) {
    std::cerr << "zumi-server: no payload key: set \"payloadKey\" in the settings or ZUMI_PAYLOAD_KEY\n";
    return 2;
  }
  try {
    server::CheckPayloadKey(settings.payloadKey);
    server::CheckTokenSecret(settings.tokenSecret);
  } catch (const server::SettingsError& e) {
    std::cerr << "zumi-server: " << e.what() << "\n";
    return 2;
  }

  // The signals go to sigwait below, not to the I/O threads started after this.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const std::string descriptors = RaiseDescriptorLimit();
  server::RatingServer rating(settings, std::make_shared<server::SystemClock>(),
                              server::pg::OpenPostgresDatabase);
  try {
    rating.Start();
  } catch (const std::exception& e) {
    std::cerr << "zumi-server: cannot start: " << e.what() << "\n";
    return 1;
  }
  std::printf("listening on %s\n", rating.Url().c_str());
  std::fflush(stdout);
  server::ServerLog::Info(
      "zumi-server " + std::string(zumi::kVersion) + " (commit " + zumi::kCommit + ") serving the hub at " +
          rating.Url() + "/hello, " + descriptors,
      {{"version", zumi::kVersion},
       {"commit", zumi::kCommit},
       {"url", rating.Url()},
       {"database", server::MaskDatabaseUrl(settings.databasePath)},
       {"operator", settings.adminToken.empty() ? "off" : "on"},
       // Whether another node accepts this one's connection tokens; the key stays out.
       {"connectionTokens", settings.tokenSecret.empty() ? "this node's own key" : "shared key"}});

  int received = 0;
  sigwait(&signals, &received);
  server::ServerLog::Info(received == SIGINT ? "SIGINT: stopping" : "SIGTERM: stopping");
  rating.Stop();
  return 0;
}
