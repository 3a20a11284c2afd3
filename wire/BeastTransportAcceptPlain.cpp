// The accepting side over plain TCP: requests, answers and the ws:// accept.
#include "wire/AcceptedConnection.ipp"

namespace wire::transport {

std::unique_ptr<AcceptedConnection> AcceptHttp(tcp::socket socket) {
  return std::make_unique<detail::Accepted<tcp::socket>>(std::move(socket));
}

asio::awaitable<std::unique_ptr<WebSocketChannel>> detail::AcceptWebSocket(tcp::socket stream,
                                                                           IncomingMessage request) {
  return AcceptOn<PlainWebSocket>(std::move(stream), std::move(request));
}

}  // namespace wire::transport
