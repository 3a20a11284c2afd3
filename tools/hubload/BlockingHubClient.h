#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/hubload/LoopbackTarget.h"

namespace hubload {

// One hub connection that waits for each answer: for benchmarks that time single round trips.
// Not thread-safe; one caller at a time.
class BlockingHubClient {
 public:
  // Negotiates, connects and shakes hands. Throws std::runtime_error when it cannot.
  explicit BlockingHubClient(const Target& target,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ~BlockingHubClient();
  BlockingHubClient(const BlockingHubClient&) = delete;
  BlockingHubClient& operator=(const BlockingHubClient&) = delete;

  // Invokes `method` and returns its completion message (the hub's pings are skipped).
  // Throws std::runtime_error when the connection fails or the answer is late; the client is
  // of no further use then.
  nlohmann::json Invoke(std::string_view method, nlohmann::json arguments);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hubload
