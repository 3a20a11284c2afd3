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

asio::awaitable<void> Connect(PlainStream& socket, const Url& url, const Deadline& deadline,
                              Canceller& canceller) {
  const auto endpoints = co_await Resolve(url, canceller);
  ThrowIfCancelled(canceller);
  canceller.OnCancel([&socket] { CloseSocket(socket); });
  // Each address is tried in turn (the socket opened anew for each) until the time is up.
  const auto inTime = [&deadline, &canceller](const boost::system::error_code&, const tcp::endpoint&) {
    return !deadline.Expired() && !canceller.Cancelled();
  };
  try {
    co_await asio::async_connect(socket, endpoints, inTime, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("Could not connect to " + Where(url), deadline.Cause(error.code()));
  }
  canceller.Clear();
  // Hub calls are small messages that wait for their answer: send each at once.
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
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
  PlainStream socket(co_await asio::this_coro::executor);
  const Deadline deadline(socket, timeout);  // the whole exchange
  co_await Connect(socket, request.url, deadline, canceller);
  auto response = co_await ExchangeOn(socket, request, bodyLimit, deadline, canceller);
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  co_return response;
}

asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenPlainWebSocket(
    const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  auto ws = std::make_unique<PlainWebSocket>(co_await asio::this_coro::executor);
  {
    const Deadline deadline(ws->next_layer(), timeout);  // the connection; the upgrade keeps its own
    co_await Connect(ws->next_layer(), url, deadline, canceller);
  }
  co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
}

}  // namespace detail

}  // namespace wire::transport
