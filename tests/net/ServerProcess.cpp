/*
 * Starts the zumi-server binary as a child process, reads the address it announces from a pipe on
 * its standard output, and stops it with signals. The constructor keeps the child's pid and the
 * read end of the pipe; WaitListening uses the pipe, while Terminate and the destructor use the
 * pid. Once reaped_ is set, the pid is not signalled or waited for again.
 */
#include "tests/net/ServerProcess.h"

#include <csignal>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nettest {

TempFolder::TempFolder() {
  std::random_device random;
  // The process id and a random number keep test runs at the same time in separate folders.
  path_ = std::filesystem::temp_directory_path() /
          ("zumi-net-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error_code a failed removal is ignored and does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ServerProcess::Binary() { return std::filesystem::path(ZUMI_BINARY_DIR) / "server" / "zumi-server"; }

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  const std::string binary = Binary().string();
  if (!std::filesystem::exists(binary)) {
    throw std::runtime_error("build the zumi-server target first: " + binary);
  }
  // Everything the child needs is prepared before the fork.
  std::vector<std::string> args{binary};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // These pointers lead into args, which must not change from here on; execv needs the closing
  // null.
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  // putenv takes a writable char* and keeps it, hence a copy that lives until execv.
  std::vector<std::string> variables(environment);

  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  // _exit ends the child without running the parent's exit handlers when execv fails.
  if (pid_ == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      ::dup2(devNull, STDERR_FILENO);
    }
    for (auto& variable : variables) {
      ::putenv(variable.data());
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // With the parent's write end closed, read reports end of file once the server exits.
  stdoutFd_ = pipeFds[0];
}

ServerProcess::~ServerProcess() {
  if (!reaped_ && pid_ > 0) {
    if (!Terminate()) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  if (stdoutFd_ >= 0) {
    ::close(stdoutFd_);
  }
}

std::string ServerProcess::WaitListening(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string output;
  while (output.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return {};
    }
    pollfd p{stdoutFd_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      continue;
    }
    char chunk[256];
    const ssize_t n = ::read(stdoutFd_, chunk, sizeof chunk);
    if (n <= 0) {
      return {};
    }
    output.append(chunk, static_cast<std::size_t>(n));
  }
  const std::string line = output.substr(0, output.find('\n'));
  const std::string prefix = "listening on ";
  // rfind from position 0 matches only at the start of the line.
  return line.rfind(prefix + "http://", 0) == 0 ? line.substr(prefix.size()) : std::string();
}

std::optional<int> ServerProcess::Terminate(std::chrono::milliseconds limit) {
  // A reaped pid may already belong to another process.
  if (reaped_) {
    return std::nullopt;
  }
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

}  // namespace nettest
