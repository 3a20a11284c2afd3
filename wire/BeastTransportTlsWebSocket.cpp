// BeastTransport's wss:// socket: the TLS connection and the upgrade (the
// channel's reads and writes are in BeastTransportTlsChannel.cpp).
#include "wire/BeastTransport.ipp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

namespace wire::transport::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Closes `socket` when `at` passes, unless it goes out of scope first: the bare socket under the
// WebSocket has no clock of its own for the TLS handshake.
class Deadline {
 public:
  Deadline(tcp::socket& socket, Clock::time_point at)
      : timer_(socket.get_executor()), state_(std::make_shared<State>()) {
    timer_.expires_at(at);
    timer_.async_wait([&socket, state = state_](const boost::system::error_code& error) {
      if (!error && state->armed) {
        state->expired = true;
        CloseSocket(socket);
      }
    });
  }
  ~Deadline() {
    state_->armed = false;
    timer_.cancel();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  bool Expired() const { return state_->expired; }

 private:
  struct State {
    bool armed = true;
    bool expired = false;
  };
  asio::steady_timer timer_;
  std::shared_ptr<State> state_;
};

// The client's TLS handshake, done by `deadline` as the connection's steps before it.
asio::awaitable<void> Handshake(SocketTlsStream& stream, const Url& url, bool verify,
                                Clock::time_point deadline, Canceller& canceller) {
  PrepareClientTls(stream, url, verify);
  ThrowIfCancelled(canceller);
  tcp::socket& socket = beast::get_lowest_layer(stream);
  canceller.OnCancel([&socket] { CloseSocket(socket); });
  const Deadline guard(socket, deadline);
  try {
    co_await stream.async_handshake(asio::ssl::stream_base::client, use_awaitable);
  } catch (const boost::system::system_error& error) {
    canceller.Clear();
    ThrowIfCancelled(canceller);
    Fail("TLS handshake with " + Where(url) + " failed",
         guard.Expired() ? boost::system::error_code(beast::error::timeout) : error.code());
  }
  canceller.Clear();
}

}  // namespace

asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenTlsWebSocket(
    TlsContextSource& tls, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller) {
  asio::ssl::context& context = tls.Get();
  const auto deadline = Clock::now() + timeout;
  PlainStream stream(co_await asio::this_coro::executor);
  co_await Connect(stream, url, timeout, canceller);
  stream.expires_never();
  auto ws = std::make_unique<TlsWebSocket>(stream.release_socket(), context);
  co_await Handshake(ws->next_layer(), url, tls.verify(), deadline, canceller);
  co_return co_await Upgrade(std::move(ws), url, headers, timeout, messageLimit, canceller);
}

}  // namespace wire::transport::detail
