#pragma once
// The real zumi-server as a child process, for the integration tests.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace nettest {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class ServerProcess {
 public:
  // Runs the zumi-server of this build with `arguments`; `environment` entries
  // ("NAME=value") are added to the child's environment.
  ServerProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
  // Stops the server (SIGTERM, then SIGKILL if it lingers) and reaps it.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits for "listening on http://HOST:PORT" and returns "http://HOST:PORT";
  // empty when the server exited or said something else.
  std::string WaitListening(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // SIGTERM and wait; the exit status as waitpid gives it, nullopt if it did not end.
  std::optional<int> Terminate(std::chrono::milliseconds limit = std::chrono::seconds(10));

  static std::filesystem::path Binary();

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  bool reaped_ = false;
};

}  // namespace nettest
