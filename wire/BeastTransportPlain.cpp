// BeastTransport over plain TCP: connect, one HTTP exchange, the ws:// upgrade (the channel's
// reads and writes are in BeastTransportPlainChannel.cpp).
#include "wire/BeastTransport.ipp"

#include <boost/asio/connect.hpp>
#include <boost/asio/this_coro.hpp>

namespace wire::transport {

namespace {

using namespace detail;

asio::awaitable<tcp::resolver::results_type> Resolve(const Url& url, Canceller& canceller) {
  ThrowIfCancelled(canceller);
  tcp::resolver resolver(co_await asio::this_coro::executor);
  canceller.OnCancel([&resolver] { resolver.cancel(); });
  try {
    auto results = co_await resolver.async_resolve(url.host, url.port, use_awaitable);
    canceller.Clear();
    co_return results;
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("Could not resolve " + url.host, error.code());
  }
}

}  // namespace

asio::awaitable<void> Connect(PlainStream& stream, const Url& url, std::chrono::milliseconds timeout,
                              Canceller& canceller) {
  stream.expires_after(timeout);
  const auto endpoints = co_await Resolve(url, canceller);
  ThrowIfCancelled(canceller);
  canceller.OnCancel([&stream] { stream.close(); });
  try {
    co_await stream.async_connect(endpoints, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("Could not connect to " + Where(url), error.code());
  }
  canceller.Clear();
  // Hub calls are small messages that wait for their answer: send each at once.
  boost::system::error_code ignored;
  stream.socket().set_option(tcp::no_delay(true), ignored);
}

asio::awaitable<std::unique_ptr<WebSocketChannel>> UpgradeWebSocket(
    tcp::socket socket, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  auto ws = std::make_unique<PlainWebSocket>(std::move(socket));
  co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
}

namespace detail {

asio::awaitable<Response> ExchangePlain(const Request& request, std::chrono::milliseconds timeout,
                                        std::size_t bodyLimit, Canceller& canceller) {
  PlainStream stream(co_await asio::this_coro::executor);
  co_await Connect(stream, request.url, timeout, canceller);
  canceller.OnCancel([&stream] { stream.close(); });
  auto response = co_await ExchangeOn(stream, request, bodyLimit);
  canceller.Clear();
  boost::system::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  co_return response;
}

asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenPlainWebSocket(
    const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  PlainStream stream(co_await asio::this_coro::executor);
  co_await Connect(stream, url, timeout, canceller);
  // The WebSocket takes the bare socket: it keeps its own time.
  stream.expires_never();
  auto ws = std::make_unique<PlainWebSocket>(stream.release_socket());
  co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
}

}  // namespace detail

}  // namespace wire::transport
