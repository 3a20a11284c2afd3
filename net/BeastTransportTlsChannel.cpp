// BeastTransport's channel over a wss:// socket: reads, writes and the close.
#include "net/BeastTransport.ipp"

namespace net::transport::detail {

std::unique_ptr<WebSocketChannel> MakeChannel(std::unique_ptr<TlsWebSocket> ws) {
  return std::make_unique<Channel<TlsWebSocket>>(std::move(ws));
}

}  // namespace net::transport::detail
