#pragma once
// Boost.Beast plumbing: connect, TLS, one HTTP exchange and a WebSocket channel, the one
// client under the game's HubConnection and HttpClient, the load tool and the tests. Only
// .cpp files include this header; no header above wire/ exposes Boost. It names Beast's HTTP
// message and Asio's socket only: the streams and their code are wire's own (BeastStreams.h).
#include <utility>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/system/error_code.hpp>

#include "wire/Url.h"
#include "wire/WebSocketChannel.h"

namespace boost::asio::ssl {
class context;
}  // namespace boost::asio::ssl

namespace wire::transport {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

using Response = http::response<http::string_body>;

// Lets the owner abort whatever network step is running (all on the I/O thread).
// Each step registers how to abort itself; Cancel() runs it and marks the
// canceller, so later steps refuse to begin.
class Canceller {
 public:
  void Cancel() {
    cancelled_ = true;
    if (abort_) {
      auto abort = std::move(abort_);
      abort_ = nullptr;
      abort();
    }
  }
  bool Cancelled() const { return cancelled_; }
  void OnCancel(std::function<void()> abort) { abort_ = std::move(abort); }
  void Clear() { abort_ = nullptr; }

 private:
  bool cancelled_ = false;
  std::function<void()> abort_;
};

// The owner's I/O thread: runs `io` until it has no more work. A handler that
// throws is handed to `log` as "<what> I/O failure: ..." and the loop goes on.
std::thread StartIoThread(asio::io_context& io, std::string what,
                          std::function<void(const std::string&)> log);

struct TlsOptions {
  bool verify = true;
  std::string caFile;
};

// Throws TransportError when the CA file cannot be read.
std::shared_ptr<asio::ssl::context> MakeTlsContext(const TlsOptions& options);

// The TLS context of one client, made on the first secure exchange by the
// thread that runs it (the client's I/O thread): loading the certificate store
// takes tens of milliseconds, which the main thread must not wait for, and a
// plain http:// or ws:// address never needs it.
class TlsContextSource {
 public:
  explicit TlsContextSource(TlsOptions options) : options_(std::move(options)) {}
  // Throws TransportError when the CA file cannot be read.
  asio::ssl::context& Get();
  bool verify() const { return options_.verify; }
  bool made() const { return context_ != nullptr; }

 private:
  TlsOptions options_;
  std::shared_ptr<asio::ssl::context> context_;
};

std::string Describe(const boost::system::error_code& error);

struct Request {
  http::verb verb = http::verb::get;
  Url url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// One request on a fresh connection, the whole exchange within `timeout`.
// Throws TransportError when no answer came.
asio::awaitable<Response> Exchange(TlsContextSource& tls, const Request& request,
                                   std::chrono::milliseconds timeout, std::size_t bodyLimit,
                                   Canceller& canceller);

// Connects and upgrades to a WebSocket at `url`.
asio::awaitable<std::unique_ptr<WebSocketChannel>> OpenWebSocket(
    TlsContextSource& tls, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller);

// The same upgrade over a TCP connection that the caller made itself (bound to a source address
// of its choice, say): `url` gives the Host field and the target only.
asio::awaitable<std::unique_ptr<WebSocketChannel>> UpgradeWebSocket(
    tcp::socket socket, const Url& url, const std::vector<std::pair<std::string, std::string>>& headers,
    std::chrono::milliseconds timeout, std::size_t messageLimit, Canceller& canceller);

}  // namespace wire::transport
