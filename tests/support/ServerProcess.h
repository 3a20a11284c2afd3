#pragma once
// The real zumi-server of this build as a child process, for the tests that
// start it (the network and the server test programs). Header-only: the path of
// the binary comes from the including test program's ZUMI_BINARY_DIR.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "zumi-test") {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::filesystem::path ServerBinary() {
  auto path = std::filesystem::path(ZUMI_BINARY_DIR) / "server" / "zumi-server";
  if (!std::filesystem::exists(path)) {
    throw std::runtime_error("build the zumi-server target first: " + path.string());
  }
  return path;
}

// How the child is set up beyond its arguments and environment.
struct SpawnOptions {
  std::string stderrFile;  // the server's log goes here (appended); empty: /dev/null
  // The child's descriptor limit (soft, hard), set before it starts; 0 keeps the test's.
  rlim_t fileLimitSoft = 0;
  rlim_t fileLimitHard = 0;
};

// Starts the server with `arguments`, its standard output into the returned
// `stdoutFd` and its standard error into /dev/null (or `options.stderrFile`);
// `environment` entries ("NAME=value") are added to the child's environment.
inline pid_t SpawnServer(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, int& stdoutFd,
                         const SpawnOptions& options = {}) {
  // Everything the child needs is prepared before the fork: other threads may be running.
  std::vector<std::string> args{ServerBinary().string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> variables(environment);

  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Keep the test's output readable; the server's log is not under test here.
    const int errorFd = options.stderrFile.empty()
                            ? ::open("/dev/null", O_WRONLY)
                            : ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (errorFd >= 0) {
      ::dup2(errorFd, STDERR_FILENO);
    }
    if (options.fileLimitHard != 0) {
      const rlimit limit{options.fileLimitSoft, options.fileLimitHard};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        ::_exit(126);
      }
    }
    for (auto& variable : variables) {
      ::putenv(variable.data());
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  stdoutFd = pipeFds[0];
  return pid;
}

class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {}, const SpawnOptions& options = {}) {
    pid_ = SpawnServer(arguments, environment, stdoutFd_, options);
  }
  pid_t Pid() const { return pid_; }
  // Stops the server (SIGTERM, then SIGKILL if it lingers) and reaps it.
  ~ServerProcess() {
    if (!reaped_ && pid_ > 0 && !Terminate()) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (stdoutFd_ >= 0) {
      ::close(stdoutFd_);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits for the first line, "listening on http://HOST:PORT", and returns PORT;
  // 0 when the server exited or said something else.
  uint16_t WaitListening(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string output;
    while (output.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return 0;
      }
      pollfd p{stdoutFd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        continue;
      }
      char chunk[256];
      const ssize_t n = ::read(stdoutFd_, chunk, sizeof chunk);
      if (n <= 0) {
        return 0;
      }
      output.append(chunk, static_cast<std::size_t>(n));
    }
    line_ = output.substr(0, output.find('\n'));
    const auto colon = line_.rfind(':');
    if (line_.rfind(kListening, 0) != 0 || colon == std::string::npos) {
      return 0;
    }
    port_ = static_cast<uint16_t>(std::stoi(line_.substr(colon + 1)));
    return port_;
  }
  const std::string& ListeningLine() const { return line_; }
  // "http://HOST:PORT" once WaitListening saw it; empty otherwise.
  std::string BaseUrl() const {
    return port_ != 0 ? line_.substr(std::string_view("listening on ").size()) : std::string();
  }

  void Signal(int signal) { ::kill(pid_, signal); }
  // The exit status as from waitpid; nullopt when still running after `limit` (or reaped before).
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    if (reaped_) {
      return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  // SIGTERM and Wait.
  std::optional<int> Terminate(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    if (reaped_) {
      return std::nullopt;
    }
    Signal(SIGTERM);
    return Wait(limit);
  }

 private:
  static constexpr const char* kListening = "listening on http://";

  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::string line_;
  uint16_t port_ = 0;
  bool reaped_ = false;
};

// Runs the server to its end; the exit code and what it wrote to standard output.
struct RunResult {
  int exitCode = -1;
  std::string out;
};
inline RunResult RunServerCommand(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment = {},
                                  const SpawnOptions& options = {}) {
  int fd = -1;
  const pid_t pid = SpawnServer(arguments, environment, fd, options);
  RunResult result;
  char chunk[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
    result.out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testsupport
