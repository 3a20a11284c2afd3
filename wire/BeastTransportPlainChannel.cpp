// BeastTransport's channel over a ws:// socket: reads, writes and the close.
#include "wire/BeastTransport.ipp"

namespace wire::transport {

std::unique_ptr<WebSocketChannel> MakeChannel(std::unique_ptr<PlainWebSocket> ws, std::string peer) {
  return std::make_unique<detail::Channel<PlainWebSocket>>(std::move(ws), std::move(peer));
}

}  // namespace wire::transport
