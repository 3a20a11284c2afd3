#pragma once
#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Future.h"
#include "net/HubClient.h"

namespace net {

struct HubConnectionOptions {
  // A ping goes out when nothing was sent for this long.
  std::chrono::milliseconds keepAliveInterval{15000};
  // Nothing heard from the server for this long: the connection is dropped.
  std::chrono::milliseconds serverTimeout{30000};
  // Each step of the start (connect, TLS, negotiate, upgrade, handshake answer).
  std::chrono::milliseconds handshakeTimeout{15000};
  // A call with no completion for this long fails (the connection stays up);
  // 0 waits for ever.
  std::chrono::milliseconds callTimeout{15000};
  bool verifyTls = true;
  // A PEM file of certificates trusted besides the system's (a test's own CA).
  std::string caFile;
  // Incoming messages larger than this drop the connection.
  std::size_t maxMessageSize = 16 * 1024 * 1024;
};

// The game's client of the rating hub: SignalR JSON hub protocol 1 over a
// WebSocket (ws:// or wss://), after the negotiate step. The hub URL is given in
// http(s) form ("http://host:port/hello"); ws(s) is accepted too.
//
// All I/O runs on a thread of the connection's own, from Start() until the next
// Start() or the destructor; every completion reaches the caller on the main
// thread through engine::Promise. Start, Stop and InvokeRaw are called from the
// main thread; State() may be read from it at any time.
//
// There is no automatic reconnection: after a drop the state is Disconnected,
// every call in flight has failed, and Start() may be called again.
class HubConnection final : public HubClient {
 public:
  explicit HubConnection(std::string hubUrl, HubConnectionOptions options = {});
  ~HubConnection() override;
  HubConnection(const HubConnection&) = delete;
  HubConnection& operator=(const HubConnection&) = delete;

  // Completes once the handshake is answered; fails with the reason the start
  // failed. Completes at once when already connected; a start still running is
  // shared.
  engine::Future<void> Start() override;
  // Sends the close message and closes the socket; calls in flight fail.
  // Completes when the connection is down.
  engine::Future<void> Stop() override;
  HubConnectionState State() const override;
  engine::Future<nlohmann::json> InvokeRaw(std::string method, nlohmann::json arguments) override;

  const std::string& HubUrl() const;
  // The id the server gave the current (or last) connection; empty before.
  std::string ConnectionId() const;
  // Why the last connection failed or dropped; empty after a clean stop.
  std::string LastError() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
