// BeastTransport's wss:// socket: the upgrade over the TLS connection (the connection is in
// BeastTransportTls.cpp, the channel's reads and writes in BeastTransportTlsChannel.cpp).
#include "wire/BeastTransport.ipp"

#include <boost/asio/this_coro.hpp>

namespace wire::transport::detail {

asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenTlsWebSocket(
    TlsContextSource& tls, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  auto ws = std::make_unique<TlsWebSocket>(co_await asio::this_coro::executor, tls.Get());
  {
    // The connection and the TLS handshake; the upgrade keeps its own time.
    const Deadline deadline(beast::get_lowest_layer(*ws), timeout);
    co_await Connect(ws->next_layer(), url, tls.verify(), deadline, canceller);
  }
  co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
}

}  // namespace wire::transport::detail
