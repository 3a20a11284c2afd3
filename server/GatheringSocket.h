#pragma once

// Boost.Asio wants <utility> first with this compiler.
#include <utility>

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <boost/asio/compose.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace server {

// A TCP socket under a WebSocket stream that gathers what is written into one buffer and sends
// it with one socket write: the stream frames every message as usual, so the answers of one
// wake-up go out in one system call, each still its own WebSocket message. A flush starts when
// the stream reads the socket again (so every message of one read is answered first), when the
// owner calls Flush() (answers that come outside a read), and with writes of the stream's own
// (the upgrade's answer, a pong, the closing handshake). Every write completes at once: the
// owner bounds what may wait (PendingBytes) and how long a flush may take (FlushingSince).
// Used from one thread (the connection's io_context) only.
class GatheringSocket {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using executor_type = Socket::executor_type;
  using next_layer_type = Socket;
  using lowest_layer_type = Socket::lowest_layer_type;
  using SteadyClock = std::chrono::steady_clock;

  explicit GatheringSocket(Socket&& socket) : socket_(std::move(socket)), drained_(socket_.get_executor()) {}

  // `owner` is kept alive by every flush; `onError` hears a failed one (the socket is then
  // useless; the owner ends the connection).
  void Watch(std::weak_ptr<void> owner, std::function<void(boost::beast::error_code)> onError) {
    owner_ = std::move(owner);
    onError_ = std::move(onError);
  }

  executor_type get_executor() noexcept { return socket_.get_executor(); }
  Socket& next_layer() noexcept { return socket_; }
  lowest_layer_type& lowest_layer() noexcept { return socket_.lowest_layer(); }

  // The stream asks the socket for more only when it has nothing buffered left: every message
  // read so far has been handled, so what they gave back goes out now, in one write.
  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    Flush();
    return socket_.async_read_some(buffers, std::forward<Handler>(handler));
  }
  template <class Buffers>
  std::size_t read_some(const Buffers& buffers, boost::beast::error_code& ec) {
    return socket_.read_some(buffers, ec);
  }
  template <class Buffers>
  std::size_t read_some(const Buffers& buffers) {
    return socket_.read_some(buffers);
  }

  // The stream's synchronous writes (the hub's messages): gathered until Flush().
  template <class Buffers>
  std::size_t write_some(const Buffers& buffers, boost::beast::error_code& ec) {
    ec = failed_;
    return ec ? 0 : Gather(buffers);
  }
  template <class Buffers>
  std::size_t write_some(const Buffers& buffers) {
    boost::beast::error_code ec;
    const std::size_t n = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  // The stream's own writes: gathered and sent at once; the handler runs as if posted.
  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return boost::asio::async_compose<Handler, void(boost::beast::error_code, std::size_t)>(
        [this, buffers, posted = false, ec = boost::beast::error_code(),
         n = std::size_t(0)](auto& self) mutable {
          if (posted) return self.complete(ec, n);
          posted = true;
          ec = failed_;
          n = ec ? 0 : Gather(buffers);
          Flush();
          boost::asio::post(socket_.get_executor(), std::move(self));
        },
        handler, socket_);
  }

  // Sends what has been gathered (nothing to do when a send is under way: its completion
  // sends the rest).
  void Flush() {
    if (flushing_ || pending_.empty() || failed_) return;
    flushing_ = true;
    flushingSince_ = SteadyClock::now();
    sending_.swap(pending_);
    boost::asio::async_write(
        socket_, boost::asio::buffer(sending_),
        [this, keep = owner_.lock()](boost::beast::error_code ec, std::size_t) { OnSent(ec); });
  }

  // Bytes gathered or being sent.
  std::size_t PendingBytes() const { return pending_.size() + (flushing_ ? sending_.size() : 0); }
  bool Flushing() const { return flushing_; }
  SteadyClock::time_point FlushingSince() const { return flushingSince_; }
  // Gives back the buffers' memory (for a connection that has gone idle).
  void Trim() {
    if (pending_.empty()) std::string().swap(pending_);
    if (!flushing_) std::string().swap(sending_);
  }

  // The end of the closing handshake: what is gathered goes out first, then the TCP teardown.
  template <class Handler>
  friend void async_teardown(boost::beast::role_type role, GatheringSocket& socket, Handler&& handler) {
    boost::asio::async_compose<Handler, void(boost::beast::error_code)>(
        [&socket, role, state = 0](auto& self, boost::beast::error_code ec = {}) mutable {
          if (state == 0 && (socket.flushing_ || !socket.pending_.empty()) && !socket.failed_) {
            state = 1;
            socket.Flush();
            socket.drained_.expires_at(boost::asio::steady_timer::time_point::max());
            return socket.drained_.async_wait(std::move(self));
          }
          if (state < 2) {
            state = 2;
            return boost::beast::websocket::async_teardown(role, socket.socket_, std::move(self));
          }
          self.complete(ec);
        },
        handler, socket.socket_);
  }
  friend void teardown(boost::beast::role_type role, GatheringSocket& socket, boost::beast::error_code& ec) {
    boost::beast::websocket::teardown(role, socket.socket_, ec);
  }

 private:
  template <class Buffers>
  std::size_t Gather(const Buffers& buffers) {
    std::size_t n = 0;
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it) {
      const boost::asio::const_buffer b(*it);
      pending_.append(static_cast<const char*>(b.data()), b.size());
      n += b.size();
    }
    return n;
  }

  void OnSent(boost::beast::error_code ec) {
    flushing_ = false;
    sending_.clear();
    if (ec) {
      failed_ = ec;
      pending_.clear();
      drained_.cancel();
      if (onError_) onError_(ec);
      return;
    }
    if (!pending_.empty()) return Flush();
    drained_.cancel();
  }

  Socket socket_;
  boost::asio::steady_timer drained_;  // wakes a teardown waiting for the last bytes
  std::string pending_;                // gathered, not yet sent
  std::string sending_;                // being sent
  bool flushing_ = false;
  boost::beast::error_code failed_;
  SteadyClock::time_point flushingSince_{};
  std::weak_ptr<void> owner_;
  std::function<void(boost::beast::error_code)> onError_;
};

}  // namespace server
