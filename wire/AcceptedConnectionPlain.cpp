// The accepting side over plain TCP.
#include "wire/AcceptedConnection.ipp"

namespace wire::transport {

std::unique_ptr<AcceptedConnection> AcceptHttp(tcp::socket socket) {
  return std::make_unique<detail::Accepted<tcp::socket, PlainWebSocket>>(std::move(socket));
}

}  // namespace wire::transport
