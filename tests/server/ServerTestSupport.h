#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/PlayerText.h"
#include "server/Settings.h"
#include "tests/support/ServerProcess.h"

namespace servertest {

// The payload key of the tests (not the development one: the tests must not depend on it).
inline constexpr const char* kTestKey = "0123456789abcdef0123456789abcdef";

// The temporary folder, the server child process and its one-shot commands.
using testsupport::RunResult;
using testsupport::RunServerCommand;
using testsupport::ServerProcess;
using testsupport::SpawnOptions;
using testsupport::TempFolder;

// Settings for a server on a free loopback port with its database in `dir`.
server::Settings TestSettings(const TempFolder& dir);

// The player record's JSON text as the game writes it.
std::string UserText(const std::string& guid, double score = 0.0);
server::PlayerText Player(const std::string& guid, double score = 0.0);
// The check value of a score: its decimal text under the test key.
std::string CheckValue(int64_t score, const std::string& key = kTestKey);

// A running server takes the operator's command-line changes within about a second (it looks at
// the file once a second): asks `check` again until it holds or `limit` has passed.
template <class F>
bool Eventually(F&& check, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!check()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The repository's own files.
std::filesystem::path SourceDir();

// A bare WebSocket client with real frames, for what a polite client never sends.
class RawSocket {
 public:
  // Connects to ws://127.0.0.1:port<target> (target like "/hello" or "/hello?id=...").
  RawSocket(uint16_t port, const std::string& target);
  ~RawSocket();
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  void Send(const std::string& text);
  // One WebSocket message; nullopt when the connection has closed (or `limit` passed).
  std::optional<std::string> Read(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads until the connection closes; true when it did within `limit`.
  bool WaitClosed(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The close code the server sent, once closed.
  int CloseCode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Negotiates, connects and handshakes; then invokes like a client of the hub.
class HubTestClient {
 public:
  explicit HubTestClient(uint16_t port);
  // Negotiates with one node and opens the WebSocket on another (nodes sharing a token key).
  HubTestClient(uint16_t negotiatePort, uint16_t socketPort);
  // The completion of one invocation (all other messages skipped).
  nlohmann::json Invoke(const std::string& method, const nlohmann::json& arguments);
  RawSocket& Socket() { return *socket_; }

 private:
  std::unique_ptr<RawSocket> socket_;
  int nextId_ = 0;
};

// Plain HTTP to 127.0.0.1:port.
struct HttpResult {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
};
HttpResult HttpRequest(uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body = {}, const std::string& authorization = {});

}  // namespace servertest
