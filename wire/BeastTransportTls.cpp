// BeastTransport over TLS: the handshake and one HTTPS exchange (the wss://
// socket is in BeastTransportTlsWebSocket.cpp, the largest piece on its own).
#include "wire/BeastTransport.ipp"

#include <boost/asio/this_coro.hpp>

namespace wire::transport {

namespace {

using namespace detail;

}  // namespace

asio::awaitable<void> Connect(TlsStream& stream, const Url& url, bool verify,
                              std::chrono::milliseconds timeout, Canceller& canceller) {
  co_await Connect(beast::get_lowest_layer(stream), url, timeout, canceller);
  PrepareClientTls(stream, url, verify);
  ThrowIfCancelled(canceller);
  canceller.OnCancel([&stream] { beast::get_lowest_layer(stream).close(); });
  try {
    co_await stream.async_handshake(asio::ssl::stream_base::client, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("TLS handshake with " + Where(url) + " failed", error.code());
  }
  canceller.Clear();
}

namespace detail {

asio::awaitable<Response> ExchangeTls(TlsContextSource& tls, const Request& request,
                                      std::chrono::milliseconds timeout, std::size_t bodyLimit,
                                      Canceller& canceller) {
  // The context is made here, on the I/O thread that runs the exchange.
  TlsStream stream(co_await asio::this_coro::executor, tls.Get());
  co_await Connect(stream, request.url, tls.verify(), timeout, canceller);
  canceller.OnCancel([&stream] { beast::get_lowest_layer(stream).close(); });
  auto response = co_await ExchangeOn(stream, request, bodyLimit);
  canceller.Clear();
  // The answer is complete; a TLS close-notify would only cost a round trip.
  beast::get_lowest_layer(stream).close();
  co_return response;
}

}  // namespace detail

}  // namespace wire::transport
