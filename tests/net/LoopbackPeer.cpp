#include "tests/net/LoopbackPeer.h"

#include <utility>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/HubProtocol.h"

namespace nettest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::use_awaitable;
using nlohmann::json;

namespace {

struct PeerSocket {
  virtual ~PeerSocket() = default;
  virtual asio::awaitable<std::string> Read() = 0;
  virtual asio::awaitable<void> Write(const std::string& text) = 0;
  virtual void Abort() = 0;
};

template <class Ws>
struct PeerSocketOf final : PeerSocket {
  explicit PeerSocketOf(std::unique_ptr<Ws> socket) : ws(std::move(socket)) {}
  asio::awaitable<std::string> Read() override {
    beast::flat_buffer buffer;
    co_await ws->async_read(buffer, use_awaitable);
    co_return beast::buffers_to_string(buffer.data());
  }
  asio::awaitable<void> Write(const std::string& text) override {
    ws->text(true);
    co_await ws->async_write(asio::buffer(text), use_awaitable);
  }
  void Abort() override { beast::get_lowest_layer(*ws).close(); }
  std::unique_ptr<Ws> ws;
};

struct RouteAnswer {
  bool silent = false;
  unsigned status = 200;
  std::string body;
};

}  // namespace

class LoopbackPeer::Impl {
 public:
  explicit Impl(std::optional<PeerTls> tls) {
    if (tls) {
      tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
      tls_->use_certificate_chain_file(tls->certFile);
      tls_->use_private_key_file(tls->keyFile, asio::ssl::context::pem);
    }
    acceptor_.open(tcp::v4());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port = acceptor_.local_endpoint().port();
    asio::co_spawn(ioc_, Accept(), asio::detached);
    thread_ = std::thread([this] { ioc_.run(); });
  }

  ~Impl() {
    ioc_.stop();
    thread_.join();
  }

  bool secure() const { return tls_ != nullptr; }

  // ---- test thread ----
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, RouteAnswer> routes;
  std::vector<std::string> requests;
  std::optional<std::string> handshakeAnswer = std::string("{}") + net::RecordSeparator;
  int sockets = 0;
  std::string socketTarget;
  std::optional<std::string> handshake;
  std::deque<std::string> records;
  int pings = 0;
  bool clientClosed = false;
  bool clientClosedCleanly = false;
  unsigned short port = 0;

  void Post(std::function<void()> work) { asio::post(ioc_, std::move(work)); }

  // ---- peer thread ----
  void Enqueue(std::string text) {
    outgoing_.push_back(std::move(text));
    if (!writing_ && socket_) {
      writing_ = true;
      asio::co_spawn(ioc_, WriteLoop(socket_), asio::detached);
    }
  }

  void AbortSocket() {
    if (socket_) {
      socket_->Abort();
    }
  }

 private:
  asio::awaitable<void> Accept() {
    while (true) {
      tcp::socket socket = co_await acceptor_.async_accept(use_awaitable);
      if (tls_) {
        asio::co_spawn(ioc_, ServeTls(beast::tcp_stream(std::move(socket))), asio::detached);
      } else {
        asio::co_spawn(ioc_, Serve(beast::tcp_stream(std::move(socket))), asio::detached);
      }
    }
  }

  asio::awaitable<void> ServeTls(beast::tcp_stream tcpStream) {
    try {
      beast::ssl_stream<beast::tcp_stream> stream(std::move(tcpStream), *tls_);
      co_await stream.async_handshake(asio::ssl::stream_base::server, use_awaitable);
      co_await Serve(std::move(stream));
    } catch (const std::exception&) {
    }
  }

  template <class Stream>
  asio::awaitable<void> Serve(Stream stream) {
    try {
      beast::flat_buffer buffer;
      while (true) {
        http::request<http::string_body> request;
        co_await http::async_read(stream, buffer, request, use_awaitable);
        const std::string target(request.target());
        RouteAnswer answer{false, 404, "not found"};
        {
          std::lock_guard lock(mutex);
          requests.push_back(std::string(request.method_string()) + " " + target);
          auto it = routes.find(target.substr(0, target.find('?')));
          if (it != routes.end()) {
            answer = it->second;
          }
        }
        if (websocket::is_upgrade(request)) {
          auto ws = std::make_unique<websocket::stream<Stream>>(std::move(stream));
          co_await ws->async_accept(request, use_awaitable);
          co_await RunSocket(std::make_shared<PeerSocketOf<websocket::stream<Stream>>>(std::move(ws)), target);
          co_return;
        }
        if (answer.silent) {
          asio::steady_timer never(ioc_, std::chrono::hours(1));
          co_await never.async_wait(use_awaitable);
          co_return;
        }
        http::response<http::string_body> response{static_cast<http::status>(answer.status), request.version()};
        response.set(http::field::content_type, "application/json");
        response.body() = answer.body;
        response.keep_alive(request.keep_alive());
        response.prepare_payload();
        co_await http::async_write(stream, response, use_awaitable);
        if (!request.keep_alive()) {
          co_return;
        }
      }
    } catch (const std::exception&) {
    }
  }

  asio::awaitable<void> RunSocket(std::shared_ptr<PeerSocket> socket, std::string target) {
    socket_ = socket;
    outgoing_.clear();
    writing_ = false;
    {
      std::lock_guard lock(mutex);
      ++sockets;
      socketTarget = target;
      handshake.reset();
      records.clear();
      clientClosed = false;
      clientClosedCleanly = false;
    }
    changed.notify_all();
    std::string buffer;
    try {
      while (true) {
        buffer += co_await socket->Read();
        for (auto& record : net::SplitRecords(buffer)) {
          std::optional<std::string> reply;
          {
            std::lock_guard lock(mutex);
            if (!handshake) {
              handshake = record;
              reply = handshakeAnswer;
            } else if (record == R"({"type":6})") {
              ++pings;
            } else {
              records.push_back(record);
            }
          }
          changed.notify_all();
          if (reply && socket_ == socket) {
            Enqueue(*reply);
          }
        }
      }
    } catch (const boost::system::system_error& error) {
      std::lock_guard lock(mutex);
      clientClosed = true;
      clientClosedCleanly = error.code() == websocket::error::closed;
    }
    changed.notify_all();
  }

  asio::awaitable<void> WriteLoop(std::shared_ptr<PeerSocket> socket) {
    try {
      while (!outgoing_.empty() && socket_ == socket) {
        const std::string text = std::move(outgoing_.front());
        outgoing_.pop_front();
        co_await socket->Write(text);
      }
    } catch (const std::exception&) {
    }
    writing_ = false;
  }

  asio::io_context ioc_;
  std::unique_ptr<asio::ssl::context> tls_;
  tcp::acceptor acceptor_{ioc_};
  std::thread thread_;
  std::shared_ptr<PeerSocket> socket_;
  std::deque<std::string> outgoing_;
  bool writing_ = false;
};

LoopbackPeer::LoopbackPeer(std::optional<PeerTls> tls) : impl_(std::make_unique<Impl>(std::move(tls))) {
  port_ = impl_->port;
}

LoopbackPeer::~LoopbackPeer() = default;

std::string LoopbackPeer::BaseUrl() const {
  return std::string(impl_->secure() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void LoopbackPeer::Route(const std::string& path, unsigned status, std::string body) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[path] = {false, status, std::move(body)};
}

void LoopbackPeer::Silence(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[path] = {true, 0, {}};
}

std::vector<std::string> LoopbackPeer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

void LoopbackPeer::RouteNegotiate(const std::string& hubPath, const std::string& token) {
  Route(hubPath + "/negotiate", 200,
        json{{"negotiateVersion", 1},
             {"connectionId", "conn-" + token},
             {"connectionToken", token},
             {"availableTransports", {{{"transport", "WebSockets"}, {"transferFormats", {"Text", "Binary"}}}}}}
            .dump());
}

void LoopbackPeer::SetHandshakeAnswer(std::optional<std::string> raw) {
  std::lock_guard lock(impl_->mutex);
  impl_->handshakeAnswer = std::move(raw);
}

int LoopbackPeer::SocketsAccepted() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->sockets;
}

std::string LoopbackPeer::SocketTarget() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->socketTarget;
}

std::optional<std::string> LoopbackPeer::Handshake(std::chrono::milliseconds limit) {
  std::unique_lock lock(impl_->mutex);
  impl_->changed.wait_for(lock, limit, [&] { return impl_->handshake.has_value(); });
  return impl_->handshake;
}

std::optional<json> LoopbackPeer::Next(std::chrono::milliseconds limit, bool skipPings) {
  std::unique_lock lock(impl_->mutex);
  const int pingsBefore = impl_->pings;
  if (!impl_->changed.wait_for(lock, limit, [&] {
        return !impl_->records.empty() || (!skipPings && impl_->pings > pingsBefore);
      })) {
    return std::nullopt;
  }
  if (impl_->records.empty()) {
    return json{{"type", 6}};
  }
  std::string record = std::move(impl_->records.front());
  impl_->records.pop_front();
  return json::parse(record);
}

void LoopbackPeer::SendRaw(std::string text) {
  impl_->Post([impl = impl_.get(), text = std::move(text)]() mutable { impl->Enqueue(std::move(text)); });
}

void LoopbackPeer::Send(const json& message) { SendRaw(net::Frame(message)); }

void LoopbackPeer::Abort() {
  impl_->Post([impl = impl_.get()] { impl->AbortSocket(); });
}

bool LoopbackPeer::WaitForClientClose(std::chrono::milliseconds limit, bool* clean) {
  std::unique_lock lock(impl_->mutex);
  const bool closed = impl_->changed.wait_for(lock, limit, [&] { return impl_->clientClosed; });
  if (clean) {
    *clean = impl_->clientClosedCleanly;
  }
  return closed;
}

namespace {

// The certificate's folder, removed when the test program ends.
struct CertificateFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zumi-net-tls-" + std::to_string(::getpid()));
  CertificateFolder() { std::filesystem::create_directories(path); }
  ~CertificateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const PeerTls& TestCertificate() {
  static const CertificateFolder folder;
  static const PeerTls certificate = [] {
    const auto& dir = folder.path;
    PeerTls files{(dir / "cert.pem").string(), (dir / "key.pem").string()};
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                                " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                                files.keyFile + "' -out '" + files.certFile + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      return PeerTls{};
    }
    return files;
  }();
  return certificate;
}

}  // namespace nettest
