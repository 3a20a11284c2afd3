// LoopbackPeer's WebSocket over TLS.
#include "tests/net/LoopbackPeerServe.ipp"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace nettest {

// Explicitly instantiates ServeSocket for the TLS stream and PeerRequest, so that its code is
// generated in this unit and callers in other units can link to it.
template asio::awaitable<void> LoopbackPeer::Impl::ServeSocket<PeerTlsStream, PeerRequest>(PeerTlsStream,
                                                                                           PeerRequest,
                                                                                           std::string);

}  // namespace nettest
