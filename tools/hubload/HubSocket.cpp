/*
 * Takes one hub connection from the negotiate POST through the WebSocket upgrade and the JSON
 * handshake to framed records. Open fills the channel in Link, and Send, Next and Close need it
 * there. Text read from the channel gathers in tail_, whole records move on to records_, and Next
 * parses them one at a time. Breaches of the protocol found here leave the awaited call as a
 * WireError.
 */
#include "tools/hubload/HubSocket.h"

#include <string>
#include <vector>

#include "wire/BeastTransport.h"
#include "wire/HubHandshake.h"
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

// Built outside the coroutines: GCC 12 cannot take a braced JSON inside a co_await.
std::string CloseFrame() { return wire::Frame({{"type", static_cast<int>(wire::MessageType::Close)}}); }

}  // namespace

// Defined here so that users of the header need none of wire's transport headers.
struct HubSocket::Link {
  transport::TlsContextSource tls{{}};  // never made: the tool speaks plain http:// only
  transport::Canceller canceller;
  // Null until Open has got through the upgrade; Send and NextRecord test it and throw.
  std::unique_ptr<transport::WebSocketChannel> channel;
};

HubSocket::HubSocket(std::atomic<int64_t>* received) : link_(std::make_unique<Link>()), received_(received) {}

// Defaulted here, not in the header, because unique_ptr can only delete a Link whose definition is
// visible.
HubSocket::~HubSocket() = default;

asio::awaitable<std::string> HubSocket::Negotiate(const Target& target, std::chrono::milliseconds timeout) {
  transport::Request request;
  request.verb = http::verb::post;
  request.url = wire::NegotiateUrl(target.HubUrl());
  request.headers = kAgent;
  request.headers.emplace_back("Content-Type", "text/plain;charset=UTF-8");
  const transport::Response response =
      co_await transport::Exchange(link_->tls, request, timeout, kMaxNegotiateBody, link_->canceller);
  co_return wire::ConnectionTokenOf(response.result_int(), response.body(),
                                    "Negotiate with " + request.url.ToString());
}

asio::awaitable<void> HubSocket::Open(const Target& target, std::chrono::milliseconds timeout) {
  const std::string token = co_await Negotiate(target, timeout);
  Alive();

  // The token from negotiate ties this WebSocket to that request. The upgrade gets the whole
  // timeout again, whatever negotiate used up.
  link_->channel = co_await transport::OpenWebSocket(link_->tls, wire::WebSocketUrl(target.HubUrl(), token),
                                                     kAgent, timeout, kMaxMessage, link_->canceller);
  Alive();

  // The handshake must be the first frame sent. Its answer is taken through NextRecord, so hub
  // messages that came along with it stay queued in records_ for Next.
  co_await Send(wire::HandshakeRequest());
  // The answer is the first record; more may share its message.
  const std::string first = co_await NextRecord("the handshake answer has no record separator");
  wire::CheckHandshakeAnswer(first, target.Url());
}

asio::awaitable<void> HubSocket::Send(std::string frame) {
  if (!link_->channel) throw WireError("the hub connection is not open");
  // Stamped before the write, so idle time counts from when the send began. The frame is a
  // by-value parameter, which keeps the text alive while the write is suspended.
  lastSent_ = Clock::now();
  co_await link_->channel->Write(frame);
}

asio::awaitable<std::string> HubSocket::NextRecord(const char* unframed) {
  // One message may hold several records or only part of one, so reading goes on until a whole
  // record is queued. Records left over from an earlier message are handed out first, without a
  // read.
  while (records_.empty()) {
    if (!link_->channel) throw WireError("the hub connection is not open");
    tail_ += co_await link_->channel->Read();
    Alive();
    for (auto& record : wire::SplitRecords(tail_)) records_.push_back(std::move(record));
    // Checked after the split, so only the unfinished rest counts towards the limit.
    if (tail_.size() > kMaxTail) throw WireError(unframed);
  }
  std::string record = std::move(records_.front());
  records_.pop_front();
  co_return record;
}

asio::awaitable<json> HubSocket::Next() {
  const std::string record = co_await NextRecord("a record without its separator");
  // With exceptions off, bad JSON yields a discarded value, which fails the is_object test below
  // and becomes a WireError.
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
  // Send throws when there is no channel, so the next line never dereferences a null one.
  co_await Send(CloseFrame());
  co_await link_->channel->Close();
}

}  // namespace hubload
