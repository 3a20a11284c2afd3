#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/Clock.h"
#include "server/ConnectionToken.h"

namespace server {

// Connection tokens handed out by negotiate and redeemed by the WebSocket upgrade. A token is
// signed (ConnectionToken), so any node that shares the key accepts it, whichever node gave it.
// Each node remembers the tokens redeemed on it until they expire, so one token opens one
// socket on a node; across nodes it is bounded by its expiry alone.
class ConnectionRegistry {
 public:
  struct Negotiated {
    std::string connectionId;
    std::string connectionToken;
  };
  enum class AttachResult { Attached, Unknown, Forged, Expired, AlreadyAttached, Ended };

  // `key`: the key shared by every node; empty: a random key of this node's own (negotiate
  // and the WebSocket must then reach the same node). `lifetime`: how long a token may wait
  // for its WebSocket.
  explicit ConnectionRegistry(std::string key = {},
                              std::chrono::milliseconds lifetime = std::chrono::seconds(60),
                              std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
  // Sets the key, the lifetime and the clock before the first token (the server does so at start).
  void Configure(std::string key, std::chrono::milliseconds lifetime, std::shared_ptr<const Clock> clock);

  Negotiated Create();
  AttachResult Attach(const std::string& token);
  void Detach(const std::string& token);
  // Tokens redeemed on this node and not yet forgotten.
  std::size_t Size() const;

  // 16 random bytes as 32 lowercase hex digits: safe in a URL as it is.
  static std::string RandomId();

  // The upgrade's answer to a token that did not attach: an HTTP status and a text that says why.
  struct Refusal {
    int status = 404;
    std::string text;
  };
  static Refusal RefusalOf(AttachResult result);

 private:
  struct Entry {
    bool attached = false;
    int64_t expiresAtMs = 0;
  };
  void ForgetStaleLocked(int64_t nowMs);

  mutable std::mutex mutex_;
  std::unique_ptr<ConnectionToken> signer_;
  std::chrono::milliseconds lifetime_;
  std::shared_ptr<const Clock> clock_;
  // by connection id
  std::unordered_map<std::string, Entry> redeemed_;
  int64_t nextSweepMs_ = 0;
};

}  // namespace server
