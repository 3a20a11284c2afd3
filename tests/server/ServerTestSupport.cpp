#include <utility>

#include "ServerTestSupport.h"

#include <exception>
#include <functional>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "server/ServerLog.h"
#include "wire/BeastTransport.h"
#include "wire/PayloadCipher.h"
#include "wire/PlayerRecord.h"

namespace servertest {

namespace {
// The server's log lines would drown the test output.
const bool quietServerLog = [] {
  server::ServerLog::SetQuiet(true);
  return true;
}();
}  // namespace

namespace asio = boost::asio;
namespace transport = wire::transport;

namespace {

using namespace std::chrono_literals;

// Larger than anything the server sends; the server's own limits are what the tests try.
constexpr std::size_t kMessageLimit = 64 * 1024 * 1024;

struct TimedOut : std::runtime_error {
  TimedOut() : std::runtime_error("no answer in time") {}
};

// Runs `work` on `io` (the caller's thread) for at most `limit`. Past it, `cutOff` drops the
// connection, the work runs to its end, and TimedOut is thrown.
template <class T>
T RunFor(asio::io_context& io, asio::awaitable<T> work, std::chrono::milliseconds limit,
         const std::function<void()>& cutOff) {
  std::optional<T> result;
  std::exception_ptr failure;
  bool done = false;
  asio::co_spawn(io, std::move(work), [&](const std::exception_ptr& error, T value) {
    done = true;
    failure = error;
    if (!error) result = std::move(value);
  });
  io.restart();
  io.run_for(limit);
  if (!done) {
    cutOff();
    io.restart();
    io.run();
    throw TimedOut();
  }
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

wire::Url LoopbackUrl(uint16_t port, const std::string& target) {
  wire::Url url;
  url.host = "127.0.0.1";
  url.port = std::to_string(port);
  const auto query = target.find('?');
  url.path = target.substr(0, query);
  if (query != std::string::npos) url.query = target.substr(query + 1);
  return url;
}

}  // namespace

server::Settings TestSettings(const TempFolder& dir) {
  server::Settings s;
  s.listenHost = "127.0.0.1";
  s.listenPort = 0;
  s.databasePath = (dir / "rating.db").string();
  s.payloadKey = kTestKey;
  s.ioThreads = 2;
  // Most tests give scores without playing a run; the tests of the plausibility rule turn it on.
  s.plausibilityEnabled = false;
  return s;
}

std::string UserText(const std::string& guid, double score) {
  return wire::PlayerRecordJson({guid, "Player", static_cast<float>(score), std::nullopt, std::nullopt});
}

server::PlayerText Player(const std::string& guid, double score) {
  server::PlayerText p;
  p.guid = guid;
  p.name = "Player";
  p.score = score;
  return p;
}

std::string CheckValue(int64_t score, const std::string& key) {
  return wire::EncryptString(key, std::to_string(score));
}

std::filesystem::path SourceDir() { return std::filesystem::path(ZUMI_TESTS_DIR).parent_path(); }

// --- RawSocket ---------------------------------------------------------------------------

// On wire's client: the same channel the game's connection reads and writes through.
struct RawSocket::Impl {
  asio::io_context io;
  transport::TlsContextSource tls{{}};  // never made: the tests' server speaks plain ws://
  transport::Canceller canceller;
  std::unique_ptr<transport::WebSocketChannel> channel;  // after io: closed before it goes
  bool closed = false;
  int closeCode = 0;

  asio::awaitable<bool> Open(wire::Url url) {
    channel = co_await transport::OpenWebSocket(tls, url, {}, 10s, kMessageLimit, canceller);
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
};

RawSocket::RawSocket(uint16_t port, const std::string& target) : impl_(std::make_unique<Impl>()) {
  RunFor(impl_->io, impl_->Open(LoopbackUrl(port, target)), 10s, [this] { impl_->CutOff(); });
}

RawSocket::~RawSocket() {
  if (!impl_->closed && impl_->channel) impl_->channel->Abort();
}

void RawSocket::Send(const std::string& text) {
  RunFor(impl_->io, impl_->Write(text), 10s, [this] { impl_->CutOff(); });
}

std::optional<std::string> RawSocket::Read(std::chrono::milliseconds limit) {
  if (impl_->closed) return std::nullopt;
  try {
    return RunFor(impl_->io, impl_->Read(), limit, [this] { impl_->CutOff(); });
  } catch (const transport::WebSocketClosed& closed) {
    impl_->closeCode = closed.code;
  } catch (const std::exception&) {
    // Dropped, or given up on: the socket is of no more use.
  }
  impl_->closed = true;
  return std::nullopt;
}

bool RawSocket::WaitClosed(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!impl_->closed) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!Read(left) && std::chrono::steady_clock::now() >= deadline) return false;
  }
  return true;
}

int RawSocket::CloseCode() const { return impl_->closeCode; }

// --- HubTestClient -----------------------------------------------------------------------

HubTestClient::HubTestClient(uint16_t port) : HubTestClient(port, port) {}

HubTestClient::HubTestClient(uint16_t negotiatePort, uint16_t socketPort) {
  const HttpResult negotiate = HttpRequest(negotiatePort, "POST", "/hello/negotiate?negotiateVersion=1");
  if (negotiate.status != 200) throw std::runtime_error("negotiate failed: " + negotiate.body);
  const auto token = nlohmann::json::parse(negotiate.body).at("connectionToken").get<std::string>();
  socket_ = std::make_unique<RawSocket>(socketPort, "/hello?id=" + token);
  socket_->Send("{\"protocol\":\"json\",\"version\":1}\x1e");
  const auto answer = socket_->Read();
  if (answer != std::string("{}\x1e")) throw std::runtime_error("handshake failed");
}

nlohmann::json HubTestClient::Invoke(const std::string& method, const nlohmann::json& arguments) {
  const std::string id = std::to_string(nextId_++);
  socket_->Send(
      nlohmann::json{{"type", 1}, {"invocationId", id}, {"target", method}, {"arguments", arguments}}.dump() +
      "\x1e");
  while (const auto message = socket_->Read()) {
    auto record = nlohmann::json::parse(message->substr(0, message->find('\x1e')));
    if (record.value("type", 0) == 3 && record.value("invocationId", "") == id) return record;
  }
  throw std::runtime_error("the connection closed before the completion of " + method);
}

// --- HTTP --------------------------------------------------------------------------------

HttpResult HttpRequest(uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body, const std::string& authorization) {
  transport::Request request;
  request.verb = transport::http::string_to_verb(method);
  request.url = LoopbackUrl(port, target);
  if (!authorization.empty()) request.headers.emplace_back("Authorization", authorization);
  request.body = body;
  asio::io_context io;
  transport::TlsContextSource tls{{}};
  transport::Canceller canceller;
  const transport::Response response = RunFor(
      io, transport::Exchange(tls, request, 30s, kMessageLimit, canceller), 60s, [&] { canceller.Cancel(); });
  HttpResult result{static_cast<int>(response.result_int()), response.body(), {}};
  for (const auto& field : response) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    result.headers[name] = std::string(field.value());
  }
  return result;
}

}  // namespace servertest
