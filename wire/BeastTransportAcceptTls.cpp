// The accepting side over TLS: the server's handshake, requests and answers (the wss:// accept
// is in BeastTransportAcceptTlsWebSocket.cpp).
#include "wire/AcceptedConnection.ipp"

namespace wire::transport {

asio::awaitable<std::unique_ptr<AcceptedConnection>> AcceptHttps(tcp::socket socket,
                                                                 asio::ssl::context& context) {
  TlsStream stream(std::move(socket), context);
  try {
    co_await stream.async_handshake(asio::ssl::stream_base::server, detail::use_awaitable);
  } catch (const boost::system::system_error& error) {
    detail::Fail("TLS handshake with a client failed", error.code());
  }
  co_return std::make_unique<detail::Accepted<TlsStream>>(std::move(stream));
}

}  // namespace wire::transport
