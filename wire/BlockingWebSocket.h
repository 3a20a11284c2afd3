#pragma once
// A WebSocket client that waits for each step, for benchmarks that time single round trips and
// for tests that send frames by hand. Each socket runs its own private I/O context on the
// caller's thread; no thread of its own. Not thread-safe: one caller at a time.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "wire/Url.h"
#include "wire/WebSocketChannel.h"

namespace wire {

// A step that did not finish within its time; the connection was dropped.
class TimedOut : public transport::TransportError {
 public:
  using TransportError::TransportError;
};

inline constexpr std::chrono::milliseconds kBlockingTimeout = std::chrono::seconds(10);

class BlockingWebSocket {
 public:
  // Connects and upgrades to `url` (ws:// or wss://, or the same in http(s) form) within `timeout`,
  // which then bounds every Send too. Throws transport::TransportError when it cannot: refused,
  // declined ("The server refused the WebSocket at /hello: 404 Not Found"), or TimedOut.
  explicit BlockingWebSocket(const Url& url, std::chrono::milliseconds timeout = kBlockingTimeout);
  ~BlockingWebSocket();
  BlockingWebSocket(BlockingWebSocket&&) noexcept;
  BlockingWebSocket& operator=(BlockingWebSocket&&) noexcept;
  BlockingWebSocket(const BlockingWebSocket&) = delete;
  BlockingWebSocket& operator=(const BlockingWebSocket&) = delete;

  // One text message, as given (no framing added). Throws transport::TransportError when the
  // socket is closed or fails, TimedOut when the write does not finish in time.
  void Send(const std::string& text);

  // The next whole message within `limit`. Throws transport::WebSocketClosed after the other
  // side's close frame (its code is kept for CloseCode()), TimedOut past `limit`, and
  // transport::TransportError when the socket fails. After any of them the socket is closed.
  std::string Receive(std::chrono::milliseconds limit);

  // The same, for tests that expect the end: nullopt once the socket has closed, failed or
  // stayed silent past `limit` (it is closed then).
  std::optional<std::string> Read(std::chrono::milliseconds limit = kBlockingTimeout);
  // Reads and drops messages until the connection closes; true when it did within `limit`.
  bool WaitClosed(std::chrono::milliseconds limit = kBlockingTimeout);

  bool Closed() const;
  // The close code the other side sent; 0 before its close frame or when it sent none.
  int CloseCode() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wire
