// BeastTransport's channel over a wss:// socket: reads, writes and the close.
#include "wire/BeastTransport.ipp"

namespace wire::transport::detail {

std::unique_ptr<WebSocketChannel> MakeChannel(std::unique_ptr<TlsWebSocket> ws) {
  return std::make_unique<Channel<TlsWebSocket>>(std::move(ws));
}

}  // namespace wire::transport::detail
