/*
 * Blocking sockets with deadlines, for tests that need control over the exact bytes sent. The
 * constructor connects, and the other calls work on that one descriptor; -1 means there is no
 * connection and makes them return at once. OpenHub builds on Send, Frame and ReadAll to get from
 * a bare connection to a hub that has accepted the handshake.
 */
#include "RawTcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace servertest {

RawTcp::RawTcp(uint16_t port, int receiveBuffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // Set before connecting, because TCP settles its window scaling while the connection is being
  // made.
  if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawTcp::~RawTcp() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawTcp::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would
    // end the whole test process. A partial send only moves `sent` forward.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

std::string RawTcp::ReadAll(std::chrono::milliseconds limit) {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (fd_ >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

bool RawTcp::WaitClosed(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (fd_ >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    // Zero is an orderly close and a negative result a reset; both count as closed.
    if (n <= 0) return true;
  }
  return false;
}

std::string RawTcp::Frame(const std::string& text) {
  std::string frame;
  frame.push_back(static_cast<char>(0x81));  // final text frame
  if (text.size() < 126) {
    // The high bit marks the frame as masked, which WebSocket demands of clients. From 126 bytes
    // on, the length follows in two bytes, high one first: 200 becomes 126, 0, 200. Texts must
    // therefore stay below 65,536 bytes.
    frame.push_back(static_cast<char>(0x80 | text.size()));
  } else {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>((text.size() >> 8) & 0xff));
    frame.push_back(static_cast<char>(text.size() & 0xff));
  }
  frame.append(4, '\0');  // a mask of zeros leaves the text as it is
  frame += text;
  return frame;
}

bool RawTcp::OpenHub() {
  if (!Send("GET /hello HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"))
    return false;
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answer.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (::recv(fd_, &c, 1, 0) != 1) return false;  // byte by byte: nothing after the header is taken
    answer.push_back(c);
  }
  if (answer.rfind("HTTP/1.1 101", 0) != 0) return false;
  if (!Send(Frame("{\"protocol\":\"json\",\"version\":1}\x1e"))) return false;
  // This takes the full half second unless the peer closes, and any hub messages arriving in that
  // time are consumed with the handshake's answer.
  const std::string shake = ReadAll(std::chrono::milliseconds(500));
  return shake.find("{}\x1e") != std::string::npos;
}

}  // namespace servertest
