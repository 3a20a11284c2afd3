#include <utility>

#include "wire/BlockingWebSocket.h"

#include "wire/BeastTransport.h"
#include "wire/BlockingRun.h"

namespace wire {

namespace asio = boost::asio;

namespace {
// Larger than anything a hub sends: the other side's limits are what a caller tries.
constexpr std::size_t kMessageLimit = 64 * 1024 * 1024;
}  // namespace

struct BlockingWebSocket::Impl {
  asio::io_context io{1};
  transport::TlsContextSource tls{{}};  // made only for a wss:// address
  transport::Canceller canceller;
  std::unique_ptr<transport::WebSocketChannel> channel;  // after io: closed before it goes
  std::chrono::milliseconds timeout{};
  std::string where;
  bool closed = false;
  int closeCode = 0;

  asio::awaitable<bool> Open(Url url) {
    // The limit of the private context is what counts; Beast's own deadline is a backstop.
    channel = co_await transport::OpenWebSocket(tls, url, {}, 2 * timeout, kMessageLimit, canceller);
    co_return true;
  }
  asio::awaitable<bool> Write(std::string text) {
    co_await channel->Write(text);
    co_return true;
  }
  asio::awaitable<std::string> Read() { co_return co_await channel->Read(); }

  void CutOff() {
    canceller.Cancel();
    if (channel) channel->Abort();
  }
  // Whatever went wrong, the socket is of no more use.
  void Drop() {
    if (channel && !closed) channel->Abort();
    closed = true;
  }
  template <class T>
  T Run(asio::awaitable<T> work, std::chrono::milliseconds limit, const std::string& what) {
    try {
      return RunFor(
          io, std::move(work), limit, [this] { CutOff(); }, what);
    } catch (const transport::WebSocketClosed& error) {
      closeCode = error.code;
      Drop();
      throw;
    } catch (...) {
      Drop();
      throw;
    }
  }
};

BlockingWebSocket::BlockingWebSocket(const Url& url, std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
  impl_->timeout = timeout;
  impl_->where = url.ToString();
  impl_->Run(impl_->Open(url), timeout, "The WebSocket upgrade at " + impl_->where);
}

BlockingWebSocket::~BlockingWebSocket() {
  if (impl_) impl_->Drop();
}

BlockingWebSocket::BlockingWebSocket(BlockingWebSocket&&) noexcept = default;
BlockingWebSocket& BlockingWebSocket::operator=(BlockingWebSocket&&) noexcept = default;

void BlockingWebSocket::Send(const std::string& text) {
  if (impl_->closed) throw transport::TransportError("The WebSocket to " + impl_->where + " is closed.");
  impl_->Run(impl_->Write(text), impl_->timeout, "A write to " + impl_->where);
}

std::string BlockingWebSocket::Receive(std::chrono::milliseconds limit) {
  if (impl_->closed) throw transport::TransportError("The WebSocket to " + impl_->where + " is closed.");
  return impl_->Run(impl_->Read(), limit, "Waiting for a message from " + impl_->where);
}

std::optional<std::string> BlockingWebSocket::Read(std::chrono::milliseconds limit) {
  if (impl_->closed) return std::nullopt;
  try {
    return Receive(limit);
  } catch (const transport::TransportError&) {
    return std::nullopt;  // closed, failed or given up on: Receive has closed the socket
  }
}

bool BlockingWebSocket::WaitClosed(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!impl_->closed) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!Read(left) && std::chrono::steady_clock::now() >= deadline) return false;
  }
  return true;
}

bool BlockingWebSocket::Closed() const { return impl_->closed; }

int BlockingWebSocket::CloseCode() const { return impl_->closeCode; }

}  // namespace wire
