#pragma once
// The accepting side of wire's Beast plumbing, for a small scripted server (the network tests'
// peer): one accepted connection, plain or TLS, that reads HTTP requests, answers them and
// accepts a WebSocket upgrade. A light header: Asio's socket only, none of Beast; the code is
// generated in wire (BeastTransportAcceptPlain.cpp, BeastTransportAcceptTls.cpp).
#include <utility>

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "wire/WebSocketChannel.h"

namespace boost::asio::ssl {
class context;
}  // namespace boost::asio::ssl

namespace wire::transport {

// What an accepted connection read: the request line, whether the client keeps the connection,
// whether it asks for a WebSocket. The body is read and dropped.
struct IncomingRequest {
  std::string method;  // "GET"
  std::string target;  // "/hub?id=1"
  bool keepAlive = true;
  bool upgrade = false;
};

class AcceptedConnection {
 public:
  virtual ~AcceptedConnection() = default;
  // The next request. Throws TransportError when the client closed or the socket failed.
  virtual boost::asio::awaitable<IncomingRequest> Read() = 0;
  // Answers the last request read with `body` (HTTP/1.x as it asked).
  virtual boost::asio::awaitable<void> Answer(unsigned status, const std::string& contentType,
                                              const std::string& body, bool keepAlive) = 0;
  // Accepts the last request read, an upgrade, as a WebSocket: the channel takes the
  // connection over (this object is spent). Its messages name the other side "client".
  virtual boost::asio::awaitable<std::unique_ptr<WebSocketChannel>> AcceptWebSocket() = 0;
};

// A plain connection.
std::unique_ptr<AcceptedConnection> AcceptHttp(boost::asio::ip::tcp::socket socket);
// The server's side of the TLS handshake with `context`'s certificate, then a connection over
// it. Throws TransportError when the handshake fails.
boost::asio::awaitable<std::unique_ptr<AcceptedConnection>> AcceptHttps(boost::asio::ip::tcp::socket socket,
                                                                        boost::asio::ssl::context& context);

}  // namespace wire::transport
