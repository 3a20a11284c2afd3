/*
 * Starts a child program with its output and error on two pipes and gathers both until they close
 * or the deadline passes. RunProcess first prepares the child's descriptors, environment and
 * arguments, then spawns it, polls the pipes and finally reaps it. A failure to start comes back
 * as text in err, with exitCode still -1.
 */
#include "tests/app/Process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace apptest {

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result;
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    result.err = "pipe failed";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its own group: the deadline ends all of it
  // Group 0 means a new group numbered by the child's own pid, which is what lets kill(-child)
  // reach it below.
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool dropped = false;
    for (const auto& name : options.dropEnvironment) {
      // The "=" keeps a longer name from matching: dropping HOME leaves HOMEPAGE=x alone.
      dropped = dropped || entry.rfind(name + "=", 0) == 0;
    }
    if (!dropped) environment.push_back(entry);
  }
  // Added after the drop, so naming a variable in both lists replaces its value.
  for (const auto& extra : options.extraEnvironment) environment.push_back(extra);
  std::vector<char*> envp;
  // Pointers are taken once the vector is complete; a later push_back could move the strings and
  // leave them dangling.
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  pid_t child = 0;
  const int rc = posix_spawnp(&child, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Our copies of the write ends must go, or the reads would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    // posix_spawnp returns the error number itself, so errno is not used.
    result.err = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }
  const auto until = std::chrono::steady_clock::now() + options.deadline;
  bool interrupted = false;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(-child, SIGKILL);
      break;
    }
    // Waits at most a second at a time. An interrupted poll is no failure: the next pass works out
    // the time left again.
    if (poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0 && errno != EINTR) {
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up is read too, since output may still be waiting in the pipe; a read of 0 then
      // closes it.
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
          const std::string& wanted = options.interruptWhenPrinted;
          // Searches all the text so far, so a phrase split over two reads is still found.
          if (!interrupted && !wanted.empty() &&
              (result.out.find(wanted) != std::string::npos ||
               result.err.find(wanted) != std::string::npos)) {
            interrupted = true;
            kill(child, SIGINT);
          }
        } else {
          close(fds[i].fd);
          // poll skips negative descriptors.
          fds[i].fd = -1;
          --open;
        }
      }
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  // A child ended by a signal has no exit code, so -1 stays.
  if (!result.timedOut && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

std::string ZumiExecutable() { return std::string(ZUMI_BINARY_DIR) + "/app/zumi"; }

}  // namespace apptest
