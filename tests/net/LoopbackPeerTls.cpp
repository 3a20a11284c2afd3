// LoopbackPeer serving TLS connections.
#include "tests/net/LoopbackPeerServe.ipp"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace nettest {

// Performs the server side of the TLS handshake on an accepted TCP stream, then passes the
// encrypted stream to Serve; a std::exception from either step quietly ends this connection.
asio::awaitable<void> LoopbackPeer::Impl::ServeTls(beast::tcp_stream tcpStream) {
  try {
    beast::ssl_stream<beast::tcp_stream> stream(std::move(tcpStream), *tls_);
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
    co_await Serve(std::move(stream));
  } catch (const std::exception&) {}
}

}  // namespace nettest
