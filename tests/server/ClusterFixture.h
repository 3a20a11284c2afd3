#pragma once
// Three zumi-server nodes on loopback ports sharing one PostgreSQL database of the test's own
// (ClusterTest.cpp, ClusterOutageTest.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ServerTestSupport.h"
#include "tests/support/PostgresServer.h"

namespace clustertest {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::filesystem::path& path);
int64_t NowMs();

// Polls `done` until it holds or `limit` passes; returns how long it took, or nullopt.
template <class F>
std::optional<std::chrono::milliseconds> WaitFor(F&& done,
                                                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    if (done()) return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The nodes' settings file, `extra` merged over the cluster's own.
  void WriteSettings(const nlohmann::json& extra = nlohmann::json::object());
  // Starts `count` nodes side by side and waits for each to listen.
  void StartNodes(int count = 3);
  static bool Ready(uint16_t port);
  std::string Logs() const;
  // One value of the database, as psql prints it.
  std::string Query(const std::string& sql) const;

  servertest::TempFolder dir;
  std::unique_ptr<testsupport::PostgresServer> pg;
  std::string url;
  std::vector<std::unique_ptr<servertest::ServerProcess>> nodes;
  std::vector<uint16_t> ports;
};

}  // namespace clustertest
