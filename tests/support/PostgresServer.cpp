/*
 * Runs a private PostgreSQL server for tests out of a temporary folder. The constructor creates
 * the data with initdb, starts a watcher process and then the server; the destructor stops the
 * server and deletes the folder. If the test process dies without its destructors, the watcher
 * notices through a pipe and does that cleanup. CreateDatabase and Sql use the client programs,
 * and apart from the watcher each program goes through Run, which collects the output and returns
 * the exit code. The port is chosen in Start, so a URL is of use only after that.
 */
#include "tests/support/PostgresServer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Run passes on a filtered copy, the watcher gets it
// whole.
extern char** environ;

namespace testsupport {
namespace {

std::string RandomHex(std::size_t length) {
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += kDigits[random() % 16];
  return text;
}

// A port nobody listens on now. Another process may take it before the server does: Start
// retries with a new one.
uint16_t FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  // The zeroed port asks the kernel to pick a free one, and getsockname then reads which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot find a free loopback port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// Gives the last lines of a program's output for an error message. It steps back one line break
// more than asked, because the first one found normally closes the last line: for "a\nb\nc\n" and
// 1 line it stops at the break after b and returns "c\n". A text with too few breaks comes back
// whole.
std::string Tail(const std::string& text, std::size_t lines = 30) {
  std::size_t at = text.size();
  for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

std::filesystem::path PostgresServer::BinDir() {
  // A folder named in the variable is final: without initdb in it the result is empty, and no
  // other installation is tried. An empty value counts as not set.
  if (const char* set = std::getenv("ZUMI_PG_BIN"); set && *set) {
    return std::filesystem::exists(std::filesystem::path(set) / "initdb") ? std::filesystem::path(set)
                                                                          : std::filesystem::path();
  }
  std::filesystem::path best;
  int bestVersion = -1;
  std::error_code ignored;
  // With the error code, a missing folder gives an empty loop instead of an exception, and so an
  // empty path.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    if (!std::filesystem::exists(entry.path() / "bin" / "initdb")) continue;
    // Compared as numbers, so 10 beats 9; as text it would lose.
    if (const int version = std::stoi(name); version > bestVersion) {
      bestVersion = version;
      best = entry.path() / "bin";
    }
  }
  return best;
}

std::string PostgresServer::Unavailable() {
  if (BinDir().empty())
    return "PostgreSQL is not installed (no /usr/lib/postgresql/N/bin/initdb; scripts/setup.sh installs it)";
  return {};
}

PostgresServer::PostgresServer(PostgresOptions options) : options_(std::move(options)), bin_(BinDir()) {
  if (bin_.empty()) throw std::runtime_error(Unavailable());
  // The process id and the random part keep test programs running side by side out of each other's
  // folders.
  folder_ =
      std::filesystem::temp_directory_path() / ("zumi-pg-" + std::to_string(::getpid()) + "-" + RandomHex(8));
  std::filesystem::create_directories(folder_);
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  password_ = RandomHex(24);
  // The destructor does not run when a constructor throws, so the catch below has to remove the
  // folder itself.
  try {
    // PostgreSQL refuses to run as root. Root therefore picks another account and hands the folder
    // over, since initdb must write into it; for other users runAs_ stays empty and Run changes no
    // account.
    if (::geteuid() == 0) {
      const passwd* account = ::getpwnam("postgres");
      if (!account) account = ::getpwnam("nobody");
      if (!account) throw std::runtime_error("running as root and there is no postgres or nobody user");
      runAs_ = account->pw_name;
      if (::chown(folder_.c_str(), account->pw_uid, account->pw_gid) != 0)
        throw std::runtime_error("cannot give " + folder_.string() + " to " + runAs_);
    }
    const auto passwordFile = folder_ / "password";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // initdb reads it.
    std::ofstream(passwordFile) << password_ << "\n";
    if (!runAs_.empty()) {
      const passwd* account = ::getpwnam(runAs_.c_str());
      if (::chown(passwordFile.c_str(), account->pw_uid, account->pw_gid) != 0)
        throw std::runtime_error("cannot give the password file to " + runAs_);
    }
    std::string output;
    // The password goes in through a file, which keeps it off the command line; the file is needed
    // only for this call.
    if (Run({(bin_ / "initdb").string(), "-D", (folder_ / "data").string(), "-U", user_,
             "--pwfile=" + passwordFile.string(), "-A", "scram-sha-256", "-E", "UTF8", "--no-locale",
             "--no-sync"},
            true, &output) != 0)
      throw std::runtime_error("initdb failed:\n" + Tail(output));
    std::filesystem::remove(passwordFile);
    // The watcher comes first, so there is no moment at which a server runs without one.
    StartWatcher();
    Start();
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

PostgresServer::~PostgresServer() {
  if (running_) {
    // An exception that left a destructor would end the test program, so a failed stop is ignored.
    try {
      Stop(true);
    } catch (...) {}
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  if (watcherFd_ >= 0) ::close(watcherFd_);  // the watcher finds nothing left to do
}

void PostgresServer::StartWatcher() {
  int pipeFds[2];
  // Close-on-exec matters for the write end: if the server inherited a copy, the pipe would stay
  // open after the test died and the watcher would wait forever.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The read end goes to the watcher as descriptor 3 (a dup2 onto itself would keep close-on-exec).
  if (pipeFds[0] == 3) {
    // Takes the lowest free descriptor from 10 up, so the read end is clear of 3.
    const int moved = ::fcntl(3, F_DUPFD_CLOEXEC, 10);
    ::close(3);
    pipeFds[0] = moved;
  }
  const std::string stop =
      (bin_ / "pg_ctl").string() + " -D '" + (folder_ / "data").string() + "' -m immediate -w stop";
  // In the background of a shell that ends at once: the watcher is nobody's child, so whoever
  // kills the test's process tree (ctest at a timeout) leaves it to do its work.
  const std::string script = "( cat <&3 >/dev/null; " +
                             (runAs_.empty() ? stop : "runuser -u " + runAs_ + " -- " + stop) +
                             " >/dev/null 2>&1; rm -rf '" + folder_.string() + "' ) &";
  // cat returns only at the end of the pipe, that is, when this process closes watcherFd_ or ends
  // in any way, even by SIGKILL. Only then do the stop and the removal of the folder run.
  std::vector<std::string> command = {"/bin/sh", "-c", script};
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The copy made by dup2 has no close-on-exec flag, so the shell keeps 3 while the original
  // closes by itself.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 3);
  // A process group of its own: a Ctrl-C to the test must not stop the watcher before its work.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Zero means a new group with the child's own process id.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  if (spawned != 0) {
    ::close(pipeFds[1]);
    throw std::runtime_error("cannot start the PostgreSQL watcher");
  }
  // The shell ends as soon as it has started the watcher.
  int status = 0;
  // Collects the shell so that it leaves no zombie; a signal only restarts the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // Held open for as long as this object lives, because closing it sets the watcher off.
  watcherFd_ = pipeFds[1];
}

// The password consists of hex digits, so it needs no escaping in a URL.
std::string PostgresServer::Url(const std::string& database) const {
  return "postgresql://" + user_ + ":" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

void PostgresServer::Start() {
  if (running_) return;
  std::string lastLog;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A restart after Stop keeps the port, so URLs given out earlier still work. Only a retry
    // picks a new one.
    if (port_ == 0 || attempt > 0) port_ = FreeLoopbackPort();
    // The server's settings, last in the file so they win; rewritten on each start.
    {
      std::ofstream conf(folder_ / "data" / "zumi-test.conf", std::ios::trunc);
      conf << "port = " << port_ << "\n"
           << "listen_addresses = '127.0.0.1'\n"
           << "unix_socket_directories = ''\n"
           << "max_connections = " << options_.maxConnections << "\n"
           << "fsync = " << (options_.fsync ? "on" : "off") << "\n"
           << "shared_buffers = '32MB'\n";
      // PostgreSQL uses the last value of a repeated setting, so the caller's lines can override
      // those above.
      for (const std::string& setting : options_.settings) conf << setting << "\n";
    }
    const auto mainConf = folder_ / "data" / "postgresql.conf";
    // The include line is added once; later starts find it in the file and leave it alone.
    if (std::ifstream in(mainConf); in) {
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("include_if_exists = 'zumi-test.conf'") == std::string::npos)
        std::ofstream(mainConf, std::ios::app) << "\ninclude_if_exists = 'zumi-test.conf'\n";
    }
    std::string output;
    // With -w, pg_ctl returns only when the server is ready or the 60 seconds are over, so callers
    // can connect right after Start.
    const int rc = Run({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-l",
                        (folder_ / "server.log").string(), "-w", "-t", "60", "start"},
                       true, &output);
    if (rc == 0) {
      running_ = true;
      return;
    }
    lastLog = Tail(Log());
    // Only a port taken meanwhile is worth another try.
    if (lastLog.find("could not bind") == std::string::npos && lastLog.find("in use") == std::string::npos)
      break;
  }
  throw std::runtime_error("PostgreSQL did not start:\n" + lastLog);
}

// "fast" disconnects the clients and shuts down in order; "immediate" ends without that, so the
// next start goes through crash recovery, as after a power cut.
void PostgresServer::Stop(bool immediate) {
  if (!running_) return;
  std::string output;
  const int rc = Run({(bin_ / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m",
                      immediate ? "immediate" : "fast", "-w", "-t", "60", "stop"},
                     true, &output);
  // Cleared before the result is checked, so the destructor does not try a failed stop again.
  running_ = false;
  if (rc != 0) throw std::runtime_error("pg_ctl stop failed:\n" + Tail(output));
}

std::string PostgresServer::CreateDatabase(const std::string& name) {
  // Unnamed databases are numbered: zumi_1, zumi_2 and so on.
  const std::string database = name.empty() ? "zumi_" + std::to_string(++databases_) : name;
  std::string output;
  // The password travels in the environment. Run drops inherited PG variables but keeps those
  // passed to it here.
  if (Run({(bin_ / "createdb").string(), "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", user_,
           database},
          false, &output, {"PGPASSWORD=" + password_}) != 0)
    throw std::runtime_error("createdb " + database + " failed:\n" + Tail(output));
  return Url(database);
}

std::string PostgresServer::Sql(const std::string& database, const std::string& sql) const {
  std::string output;
  // The options skip the user's psqlrc and print bare rows, so "select 1" gives "1" and a line
  // break. Run also collects stderr, so a notice from the server would be part of the result.
  if (Run({(bin_ / "psql").string(), "-h", "127.0.0.1", "-p", std::to_string(port_), "-U", user_, "-d",
           database, "-v", "ON_ERROR_STOP=1", "-X", "-q", "-A", "-t", "-c", sql},
          false, &output, {"PGPASSWORD=" + password_}) != 0)
    throw std::runtime_error("psql failed: " + sql + "\n" + Tail(output));
  return output;
}

std::string PostgresServer::Log() const {
  std::ifstream in(folder_ / "server.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int PostgresServer::Run(const std::vector<std::string>& args, bool asServerUser, std::string* output,
                        const std::vector<std::string>& environment) const {
  std::vector<std::string> command;
  if (asServerUser && !runAs_.empty()) command = {"/usr/sbin/runuser", "-u", runAs_, "--"};
  command.insert(command.end(), args.begin(), args.end());
  // A bare name makes posix_spawnp search PATH.
  if (command[0] == "/usr/sbin/runuser" && !std::filesystem::exists(command[0])) command[0] = "runuser";
  std::vector<char*> argv;
  // The pointers lead into the strings of command, which must not change until the program is
  // spawned.
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The caller's variables go first, so the first environment.size() entries are the ones an
  // inherited variable is compared with. The "=" in that comparison keeps a name from matching a
  // longer one, as PATH would match PATHEXT.
  std::vector<std::string> variables(environment);
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool overridden =
        std::any_of(variables.begin(), variables.begin() + static_cast<long>(environment.size()),
                    [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    // The client's own defaults (PGHOST, PGDATABASE...) must not steer the test's commands.
    if (!overridden && entry.rfind("PG", 0) != 0) variables.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Both streams share one pipe, so errors appear among the normal output in the order written.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    throw std::runtime_error("cannot run " + command[0] + ": " + std::generic_category().message(spawned));
  }
  // pg_ctl's server keeps no copy of the pipe (its output goes to the log), so EOF comes when
  // the program itself ends.
  std::string text;
  char chunk[4096];
  for (;;) {
    // The end of the pipe shows only when no write end is left, which is why this process closed
    // its own copy above.
    const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  // Waiting comes after reading: a program with more output than the pipe holds would block on
  // writing and never end.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (output) *output = std::move(text);
  // A program killed by a signal gives -1, so the callers' test against 0 catches that too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
