// BeastTransport's channel over a wss:// socket: reads, writes and the close.
#include "wire/BeastTransport.ipp"

namespace wire::transport {

std::unique_ptr<WebSocketChannel> MakeChannel(std::unique_ptr<TlsWebSocket> ws, std::string peer) {
  return std::make_unique<detail::Channel<TlsWebSocket>>(std::move(ws), std::move(peer));
}

}  // namespace wire::transport
