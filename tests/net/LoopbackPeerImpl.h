#pragma once
// The inside of LoopbackPeer, shared by its three units: LoopbackPeer.cpp (the
// test thread's face, accepting, the socket loop), LoopbackPeerPlain.cpp and
// LoopbackPeerTls.cpp (serving one connection over each stream type, so that
// the two halves of Beast's code compile in parallel).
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
#include <boost/beast/core/tcp_stream.hpp>

#include "wire/HubProtocol.h"
#include "wire/WebSocketChannel.h"
#include "tests/net/LoopbackPeer.h"

namespace nettest {

namespace asio = boost::asio;
namespace beast = boost::beast;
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
  unsigned short port = 0;

  void Post(std::function<void()> work) { asio::post(ioc_, std::move(work)); }

  // ---- peer thread ----
  void Enqueue(std::string text);
  void AbortSocket();

 private:
  asio::awaitable<void> Accept();
  // LoopbackPeerTls.cpp: the TLS handshake, then Serve over the TLS stream.
  asio::awaitable<void> ServeTls(beast::tcp_stream tcpStream);
  // HTTP requests and the WebSocket upgrade on one connection. Defined in
  // LoopbackPeerServe.ipp; instantiated for beast::tcp_stream in
  // LoopbackPeerPlain.cpp and for the TLS stream in LoopbackPeerTls.cpp.
  template <class Stream>
  asio::awaitable<void> Serve(Stream stream);
  // The WebSocket upgrade of `request` and the socket's life. Defined in
  // LoopbackPeerServe.ipp too; for TLS instantiated in LoopbackPeerTlsSocket.cpp.
  template <class Stream, class Request>
  asio::awaitable<void> ServeSocket(Stream stream, Request request, std::string target);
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

// Serve over a plain connection, instantiated once in LoopbackPeerPlain.cpp.
extern template asio::awaitable<void> LoopbackPeer::Impl::Serve<beast::tcp_stream>(beast::tcp_stream);

}  // namespace nettest
