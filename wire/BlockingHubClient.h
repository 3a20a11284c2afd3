#pragma once
// A hub connection that waits for each answer: negotiate, the WebSocket, the JSON handshake, then
// one invocation at a time. For benchmarks that time single round trips and for tests that talk
// to a real server; the game's own client is net/HubConnection. Not thread-safe.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "wire/BlockingWebSocket.h"
#include "wire/Url.h"

namespace wire {

class BlockingHubClient {
 public:
  // Negotiates with the hub at `hub` (like http://127.0.0.1:5000/hello), opens its WebSocket and
  // shakes hands. `timeout` bounds each step and every later call. Throws
  // transport::TransportError when it cannot, with what failed in its message.
  explicit BlockingHubClient(const Url& hub, std::chrono::milliseconds timeout = kBlockingTimeout);
  // Negotiates with one node and opens the WebSocket on another (nodes sharing a token key).
  BlockingHubClient(const Url& negotiateAt, const Url& socketAt,
                    std::chrono::milliseconds timeout = kBlockingTimeout);

  // Invokes `method` and returns its completion message ({"type":3,"invocationId":...}); pings
  // and every other message are skipped. Throws transport::TransportError when the hub closes
  // the connection (with the hub's error text, when it gave one) or the socket fails, and
  // TimedOut when no completion came within the timeout. The client is of no further use then.
  nlohmann::json Invoke(std::string_view method, nlohmann::json arguments);

  // The socket beneath, for frames written by hand. Records the client has read but not
  // handed out yet stay with the client.
  BlockingWebSocket& Socket() { return socket_; }

 private:
  std::string NextRecord(std::chrono::steady_clock::time_point deadline, std::string_view waitingFor);

  std::chrono::milliseconds timeout_;
  BlockingWebSocket socket_;
  std::string tail_;
  std::deque<std::string> records_;
  int64_t nextId_ = 0;
  bool failed_ = false;
};

}  // namespace wire
