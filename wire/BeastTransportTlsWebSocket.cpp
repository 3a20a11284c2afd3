// BeastTransport's wss:// socket: the TLS connection and the upgrade (the
// channel's reads and writes are in BeastTransportTlsChannel.cpp).
#include "wire/BeastTransport.ipp"

#include <boost/asio/this_coro.hpp>

namespace wire::transport::detail {

asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenTlsWebSocket(
    TlsContextSource& tls, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  auto ws = std::make_unique<TlsWebSocket>(co_await asio::this_coro::executor, tls.Get());
  co_await Connect(ws->next_layer(), url, tls.verify(), timeout, canceller);
  co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
}

}  // namespace wire::transport::detail
