// The accepting side's wss:// accept: the WebSocket over TLS, the largest piece on its own.
#include "wire/AcceptedConnection.ipp"

namespace wire::transport {

asio::awaitable<std::unique_ptr<WebSocketChannel>> detail::AcceptWebSocket(TlsStream stream,
                                                                           IncomingMessage request) {
  return AcceptOn<TlsWebSocket>(std::move(stream), std::move(request));
}

}  // namespace wire::transport
