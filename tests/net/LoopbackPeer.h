#pragma once
// A small scripted server on 127.0.0.1 for the network tests: HTTP routes and
// WebSocket upgrades on any path, plain or TLS. The test thread scripts it and
// reads what the client sent; the peer runs on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace nettest {

using namespace std::chrono_literals;

struct PeerTls {
  std::string certFile;
  std::string keyFile;
};

class LoopbackPeer {
 public:
  explicit LoopbackPeer(std::optional<PeerTls> tls = std::nullopt);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  // "http://127.0.0.1:PORT" (https with TLS).
  std::string BaseUrl() const;
  unsigned short Port() const { return port_; }

  // ---- HTTP ----
  // Answers requests to `path` (the target without its query).
  void Route(const std::string& path, unsigned status, std::string body);
  // Reads requests to `path` and never answers.
  void Silence(const std::string& path);
  // "METHOD target" of every HTTP request, upgrades included.
  std::vector<std::string> Requests() const;
  // A standard negotiate answer for the hub at `hubPath`.
  void RouteNegotiate(const std::string& hubPath, const std::string& token = "tok-1");

  // ---- WebSocket (the most recent one) ----
  // Sent as soon as the handshake request arrives; nullopt: never answered.
  void SetHandshakeAnswer(std::optional<std::string> raw);
  int SocketsAccepted() const;
  std::string SocketTarget() const;
  // The first record the client sent on the socket.
  std::optional<std::string> Handshake(std::chrono::milliseconds limit = 10s);
  // The next record after the handshake, parsed; pings are skipped unless asked for.
  std::optional<nlohmann::json> Next(std::chrono::milliseconds limit = 10s, bool skipPings = true);
  void SendRaw(std::string text);
  void Send(const nlohmann::json& message);
  // Drops the TCP connection without a close frame.
  void Abort();
  // From the client's close message on, the socket is no longer read: its close frame is never
  // answered (a server gone quiet in the middle of the closing handshake).
  void HoldCloseFrames();
  // True once the client closed the socket (close frame or EOF); `clean` tells
  // whether it was a close frame.
  bool WaitForClientClose(std::chrono::milliseconds limit = 10s, bool* clean = nullptr);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  unsigned short port_ = 0;
};

// A self-signed certificate for 127.0.0.1 and localhost, made once per test
// program with the openssl command line. Empty paths when that failed.
const PeerTls& TestCertificate();

}  // namespace nettest
