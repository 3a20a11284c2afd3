/*
 * Starts xdg-open as a child process for addresses that pass IsWebAddress, and leaves a detached
 * thread to collect the child, so the caller does not wait for the browser.
 */
#include "app/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace app {

bool IsWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  const bool clean =
      std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  return scheme && clean && url.size() < 4096;
}

bool OpenInBrowser(const std::string& url) {
  if (!IsWebAddress(url)) {
    engine::Log::Warning("Not a web address, not opened: " + url);
    return false;
  }
  std::string program = "xdg-open";
  std::string argument = url;
  // The argument array needs writable char pointers, hence the local string copies.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int rc = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    // posix_spawnp returns the error number itself, so rc is used here and not errno.
    engine::Log::Warning(std::string("Could not start xdg-open: ") + std::strerror(rc));
    return false;
  }
  // Reaped off the main thread: a desktop may take its time handing the address on.
  std::thread([child] {
    int status = 0;
    // Without this wait the finished child would stay a zombie; a signal only restarts it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
  return true;
}

}  // namespace app
