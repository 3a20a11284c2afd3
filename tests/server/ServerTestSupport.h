#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/PlayerText.h"
#include "server/RatingServer.h"
#include "server/Settings.h"
#include "server/Store.h"
#include "wire/BlockingHubClient.h"
#include "wire/BlockingWebSocket.h"
#include "wire/Url.h"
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

// The whole of a file as bytes ("" when it cannot be read).
std::string ReadAll(const std::filesystem::path& path);

// The repository's own files.
std::filesystem::path SourceDir();

// The blocking clients of wire/: a bare WebSocket with real frames, for what a polite client
// never sends, and a hub client that invokes like the game's (Socket() gives its WebSocket).
using wire::BlockingHubClient;
using wire::BlockingWebSocket;

// The handshake request as a client writes it, for sockets driven by hand.
inline constexpr const char* kHandshake = "{\"protocol\":\"json\",\"version\":1}\x1e";

// The tournament's clock in the rules tests: milliseconds, from a Monday's midnight.
inline constexpr int64_t kSecond = 1000;
inline constexpr int64_t kHour = 3600 * kSecond;
inline constexpr int64_t kDay = 24 * kHour;
inline constexpr int64_t kStart = 1'736'121'600'000;  // 2025-01-06T00:00:00Z

// Every field the store keeps, to compare two players.
inline auto Fields(const server::PlayerRecord& p) {
  return std::tie(p.id, p.guid, p.name, p.score, p.scoredAtMs, p.attempts, p.attemptsStampMs, p.adAttempts,
                  p.adDay, p.adCredits, p.createdAtMs, p.credits);
}
// The one record a hub message holds; a test failure (and null) when no message came or it does
// not end with the record separator.
nlohmann::json Record(const std::optional<std::string>& message);

// http://127.0.0.1:port<target>, target like "/hello" or "/hello?id=...".
wire::Url HubUrl(uint16_t port, const std::string& target = "/hello");

// A test with the server in this process: Start() it on a free loopback port (its settings
// adjusted first) and speak to it at `port`; it stops after the test.
class InProcessServerTest : public ::testing::Test {
 protected:
  void Start(const std::function<void(server::Settings&)>& adjust = {});
  void TearDown() override;

  TempFolder dir;
  std::unique_ptr<server::RatingServer> hub;
  uint16_t port = 0;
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
