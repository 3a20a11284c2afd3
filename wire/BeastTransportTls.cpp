// BeastTransport over TLS: the handshake and one HTTPS exchange (the wss:// upgrade is in
// BeastTransportTlsWebSocket.cpp, the largest piece on its own).
#include "wire/BeastTransport.ipp"

#include <boost/asio/this_coro.hpp>

namespace wire::transport {

namespace {

using namespace detail;

}  // namespace

asio::awaitable<void> Connect(TlsStream& stream, const Url& url, bool verify, const Deadline& deadline,
                              Canceller& canceller) {
  tcp::socket& socket = beast::get_lowest_layer(stream);
  co_await Connect(socket, url, deadline, canceller);
  PrepareClientTls(stream, url, verify);
  ThrowIfCancelled(canceller);
  canceller.OnCancel([&socket] { CloseSocket(socket); });
  try {
    co_await stream.async_handshake(asio::ssl::stream_base::client, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("TLS handshake with " + Where(url) + " failed", deadline.Cause(error.code()));
  }
  canceller.Clear();
}

namespace detail {

asio::awaitable<Response> ExchangeTls(TlsContextSource& tls, const Request& request,
                                      std::chrono::milliseconds timeout, std::size_t bodyLimit,
                                      Canceller& canceller) {
  // The context is made here, on the I/O thread that runs the exchange.
  TlsStream stream(co_await asio::this_coro::executor, tls.Get());
  tcp::socket& socket = beast::get_lowest_layer(stream);
  const Deadline deadline(socket, timeout);  // the whole exchange
  co_await Connect(stream, request.url, tls.verify(), deadline, canceller);
  auto response = co_await ExchangeOn(stream, request, bodyLimit, deadline, canceller);
  // The answer is complete; a TLS close-notify would only cost a round trip.
  CloseSocket(socket);
  co_return response;
}

}  // namespace detail

}  // namespace wire::transport
