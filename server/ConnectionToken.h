#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// The connection token negotiate hands out, which every node of one deployment accepts: the
// connection id and an expiry, signed with HMAC-SHA256 under a key all nodes share. So the
// WebSocket may reach another node than the negotiate did, and no node keeps a list of what
// the others issued.
//
// Form: "<connection id>.<expiry, Unix ms>.<HMAC, 64 hex digits>": safe in a URL as it is.
class ConnectionToken {
 public:
  enum class Verdict { Valid, Malformed, Forged, Expired };
  struct Checked {
    Verdict verdict = Verdict::Malformed;
    std::string connectionId;
    int64_t expiresAtMs = 0;
  };

  // `key`: the shared secret (any bytes). It is kept only in this object and never shown.
  explicit ConnectionToken(std::string key);
  ~ConnectionToken();
  ConnectionToken(const ConnectionToken&) = delete;
  ConnectionToken& operator=(const ConnectionToken&) = delete;

  std::string Sign(const std::string& connectionId, int64_t expiresAtMs) const;
  Checked Check(std::string_view token, int64_t nowMs) const;

  // 32 random bytes as hex: a node's own key when none is shared.
  static std::string RandomKey();

 private:
  std::string Mac(std::string_view connectionId, std::string_view expiry) const;

  std::string key_;
};

}  // namespace server
