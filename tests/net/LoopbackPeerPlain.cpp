// LoopbackPeer serving plain connections.
#include "tests/net/LoopbackPeerServe.ipp"

namespace nettest {

template asio::awaitable<void> LoopbackPeer::Impl::Serve<beast::tcp_stream>(beast::tcp_stream);

}  // namespace nettest
