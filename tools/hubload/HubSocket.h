#pragma once
// One hub connection: negotiate, the WebSocket, the JSON handshake, then framed records each
// way, on wire's Beast client (wire/BeastTransport.h). Only the tool's own .cpp files include
// this header.
#include <utility>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "tools/hubload/LoopbackTarget.h"

namespace hubload {

// The hub broke the protocol or closed the connection.
struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HubSocket {
 public:
  using Clock = std::chrono::steady_clock;

  // `received`, when given, counts every answer that arrives: negotiate's, the upgrade, each
  // WebSocket message (signs of life for a watchdog).
  explicit HubSocket(std::atomic<int64_t>* received = nullptr);
  ~HubSocket();
  HubSocket(const HubSocket&) = delete;
  HubSocket& operator=(const HubSocket&) = delete;

  // POST PATH/negotiate?negotiateVersion=1, the WebSocket to PATH?id=TOKEN and the handshake,
  // on the executor of the awaiting coroutine. `timeout` bounds each step.
  boost::asio::awaitable<void> Open(const Target& target, std::chrono::milliseconds timeout);
  // Sends one record (already framed), as one text message.
  boost::asio::awaitable<void> Send(std::string frame);
  // The next hub message. A close message from the hub throws WireError with its error text.
  boost::asio::awaitable<nlohmann::json> Next();
  // A polite goodbye: the hub's close message, then the WebSocket close.
  boost::asio::awaitable<void> Close();

  Clock::time_point LastSent() const { return lastSent_; }

 private:
  struct Link;  // wire's client: the TLS source, the canceller and the open channel

  void Alive() {
    if (received_) received_->fetch_add(1, std::memory_order_relaxed);
  }
  boost::asio::awaitable<std::string> Negotiate(const Target& target, std::chrono::milliseconds timeout);
  // The next record, read from as many messages as it takes; WireError `unframed`
  // when the stream grows past any record's size without a separator.
  boost::asio::awaitable<std::string> NextRecord(const char* unframed);

  std::unique_ptr<Link> link_;
  std::string tail_;
  std::deque<std::string> records_;
  std::atomic<int64_t>* received_;
  Clock::time_point lastSent_{};
};

}  // namespace hubload
