#pragma once
// The inside of LoopbackPeer. It speaks through wire's accepting side
// (wire/AcceptedConnection.h) and channel, so no unit of the peer generates Beast's code.
#include <utility>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>

#include "wire/AcceptedConnection.h"
#include "wire/HubProtocol.h"
#include "wire/WebSocketChannel.h"
#include "tests/net/LoopbackPeer.h"

namespace nettest {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One accepted WebSocket, plain or TLS: wire's channel, the same the client reads and writes
// through (only the handshake differs: the peer accepts).
using PeerSocket = wire::transport::WebSocketChannel;

struct RouteAnswer {
  bool silent = false;
  unsigned status = 200;
  std::string body;
};

class LoopbackPeer::Impl {
 public:
  explicit Impl(std::optional<PeerTls> tls);
  ~Impl();

  bool secure() const { return tls_ != nullptr; }

  // ---- test thread ----
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, RouteAnswer> routes;
  std::vector<std::string> requests;
  std::optional<std::string> handshakeAnswer = std::string("{}") + wire::RecordSeparator;
  int sockets = 0;
  std::string socketTarget;
  std::optional<std::string> handshake;
  std::deque<std::string> records;
  int pings = 0;
  bool clientClosed = false;
  bool clientClosedCleanly = false;
  bool holdCloseFrames = false;
  unsigned short port = 0;

  void Post(std::function<void()> work) { asio::post(ioc_, std::move(work)); }

  // ---- peer thread ----
  void Enqueue(std::string text);
  void AbortSocket();

 private:
  asio::awaitable<void> Accept();
  // HTTP requests and the WebSocket upgrade on one connection (after the TLS handshake when
  // the peer is secure).
  asio::awaitable<void> Serve(tcp::socket socket);
  asio::awaitable<void> RunSocket(std::shared_ptr<PeerSocket> socket, std::string target);
  asio::awaitable<void> WriteLoop(std::shared_ptr<PeerSocket> socket);

  asio::io_context ioc_;
  std::unique_ptr<asio::ssl::context> tls_;
  tcp::acceptor acceptor_{ioc_};
  std::thread thread_;
  std::shared_ptr<PeerSocket> socket_;
  std::deque<std::string> outgoing_;
  bool writing_ = false;
};

}  // namespace nettest
