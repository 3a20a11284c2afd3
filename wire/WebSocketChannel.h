#pragma once
// A WebSocket that is open, plain or TLS, client or server side, behind one face: the one
// channel of wire's Beast client (wire/BeastTransport.h) and of the tests' scripted peer. A
// light header: Boost.Asio's awaitable only, none of Beast.
#include <utility>

#include <memory>
#include <stdexcept>
#include <string>

#include <boost/asio/awaitable.hpp>

namespace wire::transport {

// A failure with a message fit for the log: "Could not connect to ...: Connection refused".
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The other side closed the WebSocket with a close frame; `code` is its close code.
class WebSocketClosed : public TransportError {
 public:
  WebSocketClosed(const std::string& message, int closeCode) : TransportError(message), code(closeCode) {}
  int code;
};

class WebSocketChannel {
 public:
  virtual ~WebSocketChannel() = default;
  // One whole message. Throws WebSocketClosed after the other side's close frame, and
  // TransportError when the socket fails.
  virtual boost::asio::awaitable<std::string> Read() = 0;
  // One text message.
  virtual boost::asio::awaitable<void> Write(const std::string& text) = 0;
  // The closing handshake (normal closure).
  virtual boost::asio::awaitable<void> Close() = 0;
  // Drops the socket at once; pending operations fail.
  virtual void Abort() = 0;
};

}  // namespace wire::transport
