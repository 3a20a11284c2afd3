/*
 * Runs a scripted HTTP and WebSocket server on a background thread. Accept spawns a Serve per
 * connection, which answers from the routes until an upgrade passes the connection to RunSocket;
 * that files the client's records while WriteLoop sends the queued texts. Routes, records and
 * flags are shared with the test thread under the mutex, and the condition variable announces
 * changes. The current socket and the outgoing queue belong to the peer's thread, so the test
 * thread reaches them through Post.
 */
#include "tests/net/LoopbackPeer.h"

#include <utility>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tests/net/LoopbackPeerImpl.h"

namespace nettest {

using asio::use_awaitable;
using nlohmann::json;

LoopbackPeer::Impl::Impl(std::optional<PeerTls> tls) {
  if (tls) {
    tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    tls_->use_certificate_chain_file(tls->certFile);
    tls_->use_private_key_file(tls->keyFile, asio::ssl::context::pem);
  }
  acceptor_.open(tcp::v4());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  // Port 0 lets the system choose a free port, which is read back below. Listening starts before
  // the constructor returns, so a client can connect right away.
  acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
  acceptor_.listen();
  port = acceptor_.local_endpoint().port();
  // Spawned before the thread starts: run() returns at once when it has no work, and the pending
  // accept keeps it going.
  asio::co_spawn(ioc_, Accept(), asio::detached);
  thread_ = std::thread([this] { ioc_.run(); });
}

LoopbackPeer::Impl::~Impl() {
  // The accept loop never finishes by itself, so without the stop the join would wait forever.
  ioc_.stop();
  thread_.join();
}

void LoopbackPeer::Impl::Enqueue(std::string text) {
  outgoing_.push_back(std::move(text));
  // One writer at a time: the flag is set before the coroutine first runs, so a second text just
  // joins the queue. Text queued with no socket is discarded when the next one opens.
  if (!writing_ && socket_) {
    writing_ = true;
    asio::co_spawn(ioc_, WriteLoop(socket_), asio::detached);
  }
}

void LoopbackPeer::Impl::AbortSocket() {
  if (socket_) {
    socket_->Abort();
  }
}

asio::awaitable<void> LoopbackPeer::Impl::Accept() {
  while (true) {
    tcp::socket socket = co_await acceptor_.async_accept(use_awaitable);
    asio::co_spawn(ioc_, Serve(std::move(socket)), asio::detached);
  }
}

asio::awaitable<void> LoopbackPeer::Impl::Serve(tcp::socket socket) {
  // A client that hangs up or fails the TLS handshake ends this coroutine alone; the acceptor
  // carries on.
  try {
    std::unique_ptr<wire::transport::AcceptedConnection> connection;
    if (tls_) {
      connection = co_await wire::transport::AcceptHttps(std::move(socket), *tls_);
    } else {
      connection = wire::transport::AcceptHttp(std::move(socket));
    }
    while (true) {
      const wire::transport::IncomingRequest request = co_await connection->Read();
      RouteAnswer answer{false, 404, "not found"};
      {
        // The answer is copied out so that the lock is released before the next co_await; holding
        // it there would block the test thread.
        std::lock_guard lock(mutex);
        requests.push_back(request.method + " " + request.target);
        // "/hub/negotiate?negotiateVersion=1" is looked up as "/hub/negotiate". With no '?', find
        // gives npos and substr keeps the whole target.
        auto it = routes.find(request.target.substr(0, request.target.find('?')));
        if (it != routes.end()) {
          answer = it->second;
        }
      }
      // Checked before the route's answer is used, so a socket is accepted on a path that has no
      // route.
      if (request.upgrade) {
        std::shared_ptr<PeerSocket> channel = co_await connection->AcceptWebSocket();
        co_await RunSocket(std::move(channel), request.target);
        co_return;
      }
      if (answer.silent) {
        // Keeps the connection open without an answer; stopping the io_context ends the wait
        // early.
        asio::steady_timer never(ioc_, std::chrono::hours(1));
        co_await never.async_wait(use_awaitable);
        co_return;
      }
      co_await connection->Answer(answer.status, "application/json", answer.body, request.keepAlive);
      if (!request.keepAlive) {
        co_return;
      }
    }
  } catch (const std::exception&) {}
}

asio::awaitable<void> LoopbackPeer::Impl::RunSocket(std::shared_ptr<PeerSocket> socket, std::string target) {
  // The newest socket takes over, and what the test observes of it starts fresh. The ping and
  // socket counts run on across connections.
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
  bool holding = false;
  try {
    while (true) {
      // The buffer lives outside the loop so that a record split over several frames can be
      // completed by a later read.
      buffer += co_await socket->Read();
      for (auto& record : wire::SplitRecords(buffer)) {
        std::optional<std::string> reply;
        {
          std::lock_guard lock(mutex);
          // The first record is taken as the handshake whatever it contains. Its answer is copied
          // under the lock and sent after the lock is released.
          if (!handshake) {
            handshake = record;
            reply = handshakeAnswer;
          } else if (record == R"({"type":6})") {
            // Pings are counted, not queued, so they never stand between a test and the record it
            // waits for.
            ++pings;
          } else {
            records.push_back(record);
            holding = holdCloseFrames && record == R"({"type":7})";
          }
        }
        changed.notify_all();
        // Enqueue writes to the current socket, so an answer meant for a replaced one is dropped.
        if (reply && socket_ == socket) {
          Enqueue(*reply);
        }
      }
      // The close message has already been filed and announced, so Next still returns it; only
      // reading stops.
      if (holding) {
        asio::steady_timer never(ioc_, std::chrono::hours(1));
        co_await never.async_wait(asio::use_awaitable);
      }
    }
  } catch (const wire::transport::WebSocketClosed&) {
    std::lock_guard lock(mutex);
    clientClosed = true;
    clientClosedCleanly = true;
  } catch (const wire::transport::TransportError&) {
    std::lock_guard lock(mutex);
    clientClosed = true;
    clientClosedCleanly = false;
  }
  changed.notify_all();
}

asio::awaitable<void> LoopbackPeer::Impl::WriteLoop(std::shared_ptr<PeerSocket> socket) {
  try {
    // Checked again after each write, because the socket may have been replaced while the write
    // was suspended.
    while (!outgoing_.empty() && socket_ == socket) {
      const std::string text = std::move(outgoing_.front());
      outgoing_.pop_front();
      co_await socket->Write(text);
    }
  } catch (const std::exception&) {}
  writing_ = false;
}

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
  // Status and body are placeholders: Serve tests the silent flag before it would use them.
  impl_->routes[path] = {true, 0, {}};
}

std::vector<std::string> LoopbackPeer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

void LoopbackPeer::RouteNegotiate(const std::string& hubPath, const std::string& token) {
  Route(
      hubPath + "/negotiate", 200,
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
  // On a timeout the handshake is still empty and nullopt is returned. The value is not consumed,
  // so it can be asked for repeatedly.
  impl_->changed.wait_for(lock, limit, [&] { return impl_->handshake.has_value(); });
  return impl_->handshake;
}

std::optional<json> LoopbackPeer::Next(std::chrono::milliseconds limit, bool skipPings) {
  std::unique_lock lock(impl_->mutex);
  // Pings leave just a count, so a new one is recognised by comparing with the count at entry. A
  // queued record wins over a ping.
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
  // The raw pointer stays valid because the destructor joins the peer's thread before Impl's
  // members go away.
  impl_->Post([impl = impl_.get(), text = std::move(text)]() mutable { impl->Enqueue(std::move(text)); });
}

void LoopbackPeer::Send(const json& message) { SendRaw(wire::Frame(message)); }

void LoopbackPeer::Abort() {
  impl_->Post([impl = impl_.get()] { impl->AbortSocket(); });
}

void LoopbackPeer::HoldCloseFrames() {
  std::lock_guard lock(impl_->mutex);
  impl_->holdCloseFrames = true;
}

bool LoopbackPeer::WaitForClientClose(std::chrono::milliseconds limit, bool* clean) {
  std::unique_lock lock(impl_->mutex);
  const bool closed = impl_->changed.wait_for(lock, limit, [&] { return impl_->clientClosed; });
  if (clean) {
    *clean = impl_->clientClosedCleanly;
  }
  // The clean flag is filled in even after a timeout, so it has meaning only when this is true.
  return closed;
}

namespace {

// The certificate's folder, removed when the test program ends.
struct CertificateFolder {
  // The process id keeps test programs running at the same time out of each other's folder.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zumi-net-tls-" + std::to_string(::getpid()));
  CertificateFolder() { std::filesystem::create_directories(path); }
  ~CertificateFolder() {
    // With an error_code the removal reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const PeerTls& TestCertificate() {
  // Must come before the certificate: openssl writes into this folder, so it has to exist first.
  static const CertificateFolder folder;
  static const PeerTls certificate = [] {
    const auto& dir = folder.path;
    PeerTls files{(dir / "cert.pem").string(), (dir / "key.pem").string()};
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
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
