#pragma once
// A plain TCP client to 127.0.0.1, for what no polite client library sends: broken HTTP, a
// WebSocket that never reads, connections held open only to use up descriptors.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace servertest {

class RawTcp {
 public:
  // Connects to 127.0.0.1:port; `receiveBuffer` > 0 shrinks the socket's receive buffer first.
  explicit RawTcp(uint16_t port, int receiveBuffer = 0);
  ~RawTcp();
  RawTcp(const RawTcp&) = delete;
  RawTcp& operator=(const RawTcp&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // False once the peer has closed or reset the connection.
  bool Send(const std::string& bytes);
  // Whatever arrives within `limit`, until the peer closes or `limit` passes.
  std::string ReadAll(std::chrono::milliseconds limit);
  // True when the peer closed (or reset) the connection within `limit`, reading and
  // discarding what comes before.
  bool WaitClosed(std::chrono::milliseconds limit);

  // Upgrades to a hub WebSocket at /hello and shakes hands; false when refused.
  bool OpenHub();
  // One masked client text frame.
  static std::string Frame(const std::string& text);

 private:
  int fd_ = -1;
};

}  // namespace servertest
