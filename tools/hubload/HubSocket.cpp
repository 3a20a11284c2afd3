#include "tools/hubload/HubSocket.h"

#include <algorithm>
#include <cctype>

#include "wire/BeastTransport.h"
#include "wire/HubProtocol.h"
#include "wire/Url.h"

namespace hubload {
namespace {

namespace transport = wire::transport;
namespace http = transport::http;
namespace asio = boost::asio;
using nlohmann::json;

// Records longer than this without a separator mean the stream is not the hub's.
constexpr std::size_t kMaxTail = 1 << 20;
// No message of the hub comes near this; a larger one is not the hub's either.
constexpr std::size_t kMaxMessage = 1 << 20;
constexpr std::size_t kMaxNegotiateBody = 64 * 1024;

const std::vector<std::pair<std::string, std::string>> kAgent = {{"User-Agent", "hubload"}};

// The target's address with a path and query. The numeric address is what the tool connects
// to (the target was checked to be this machine's), so it names the host too.
wire::Url UrlOf(const Target& target, std::string path, std::string query) {
  wire::Url url;
  url.host = target.address;
  url.port = std::to_string(target.port);
  url.path = std::move(path);
  url.query = std::move(query);
  return url;
}

// Built outside the coroutines: GCC 12 cannot take a braced JSON inside a co_await.
std::string CloseFrame() { return wire::Frame({{"type", static_cast<int>(wire::MessageType::Close)}}); }

bool UrlSafe(const std::string& token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
  });
}

}  // namespace

struct HubSocket::Link {
  transport::TlsContextSource tls{{}};  // never made: the tool speaks plain http:// only
  transport::Canceller canceller;
  std::unique_ptr<transport::WebSocketChannel> channel;
};

HubSocket::HubSocket(std::atomic<int64_t>* received) : link_(std::make_unique<Link>()), received_(received) {}

HubSocket::~HubSocket() = default;

asio::awaitable<std::string> HubSocket::Negotiate(const Target& target, std::chrono::milliseconds timeout) {
  transport::Request request;
  request.verb = http::verb::post;
  request.url = UrlOf(target, target.path + "/negotiate", "negotiateVersion=1");
  request.headers = kAgent;
  request.headers.emplace_back("Content-Type", "text/plain;charset=UTF-8");
  const transport::Response response =
      co_await transport::Exchange(link_->tls, request, timeout, kMaxNegotiateBody, link_->canceller);

  if (response.result() != http::status::ok)
    throw WireError("negotiate answered " + std::to_string(response.result_int()));
  const json body = json::parse(response.body(), nullptr, false);
  if (!body.is_object()) throw WireError("negotiate did not answer with a JSON object");
  if (const auto error = body.find("error"); error != body.end())
    throw WireError("negotiate refused: " + error->dump());
  const auto transports = body.find("availableTransports");
  const bool webSockets = transports != body.end() && transports->is_array() &&
                          std::any_of(transports->begin(), transports->end(), [](const json& t) {
                            return t.is_object() && t.value("transport", "") == "WebSockets";
                          });
  if (!webSockets) throw WireError("negotiate offers no WebSockets");
  const char* tokenKey = body.value("negotiateVersion", 0) >= 1 ? "connectionToken" : "connectionId";
  const auto token = body.find(tokenKey);
  if (token == body.end() || !token->is_string() || !UrlSafe(token->get<std::string>()))
    throw WireError(std::string("negotiate gave no usable ") + tokenKey);
  co_return token->get<std::string>();
}

asio::awaitable<void> HubSocket::Open(const Target& target, std::chrono::milliseconds timeout) {
  const std::string token = co_await Negotiate(target, timeout);
  Alive();

  link_->channel = co_await transport::OpenWebSocket(link_->tls, UrlOf(target, target.path, "id=" + token),
                                                     kAgent, timeout, kMaxMessage, link_->canceller);
  Alive();

  co_await Send(wire::HandshakeRequest());
  // The answer is the first record; more may share its message.
  const std::string first = co_await NextRecord("the handshake answer has no record separator");
  const json answer = json::parse(first, nullptr, false);
  if (!answer.is_object() || answer.contains("type"))
    throw WireError("the hub's handshake answer is not one");
  if (const auto error = answer.find("error"); error != answer.end())
    throw WireError("the hub refused the handshake: " + error->dump());
}

asio::awaitable<void> HubSocket::Send(std::string frame) {
  if (!link_->channel) throw WireError("the hub connection is not open");
  lastSent_ = Clock::now();
  co_await link_->channel->Write(frame);
}

asio::awaitable<std::string> HubSocket::NextRecord(const char* unframed) {
  while (records_.empty()) {
    if (!link_->channel) throw WireError("the hub connection is not open");
    tail_ += co_await link_->channel->Read();
    Alive();
    for (auto& record : wire::SplitRecords(tail_)) records_.push_back(std::move(record));
    if (tail_.size() > kMaxTail) throw WireError(unframed);
  }
  std::string record = std::move(records_.front());
  records_.pop_front();
  co_return record;
}

asio::awaitable<json> HubSocket::Next() {
  const std::string record = co_await NextRecord("a record without its separator");
  json message = json::parse(record, nullptr, false);
  if (!message.is_object() || !message.contains("type") || !message["type"].is_number_integer())
    throw WireError("a hub message that is not a JSON object with a type");
  if (message["type"].get<int>() == static_cast<int>(wire::MessageType::Close)) {
    const auto error = message.find("error");
    throw WireError(error != message.end() && error->is_string()
                        ? "the hub closed the connection: " + error->get<std::string>()
                        : "the hub closed the connection");
  }
  co_return message;
}

asio::awaitable<void> HubSocket::Close() {
  co_await Send(CloseFrame());
  co_await link_->channel->Close();
}

}  // namespace hubload
