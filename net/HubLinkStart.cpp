// HubLink's start: the negotiate step (redirects and tokens), the WebSocket and the handshake.
#include "net/HubLink.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "wire/HubProtocol.h"

namespace net {

using namespace wire;
using namespace wire::transport;
using nlohmann::json;

namespace {

// Counts redirects followed, not requests: the answer to request 101 arrives with redirects at
// 100, and a further "url" in it throws.
constexpr int kMaxRedirects = 100;
constexpr std::size_t kMaxNegotiateBody = 1024 * 1024;
constexpr const char* kHandshakeTimeoutError = "The server did not answer the handshake in time.";

}  // namespace

// Runs in three stages, each feeding the next: the negotiate loop settles the final hub address
// and connection token, OpenWebSocket connects with them, and the last loop reads until the
// handshake answer is complete. Every failure leaves as an exception, so a normal return means the
// handshake was accepted.
asio::awaitable<void> HubLink::Open() {
  Url hub = hub_;
  std::string accessToken;
  std::string token;
  for (int redirects = 0;; ++redirects) {
    Request request;
    request.verb = http::verb::post;
    request.url = NegotiateUrl(hub);
    request.headers = {{"Content-Type", "text/plain;charset=UTF-8"}, {"X-Requested-With", "XMLHttpRequest"}};
    // Empty on the first request; only a redirect answer supplies a token. It then stays in use
    // over later redirects until one brings a replacement, and ends up in the WebSocket address
    // too.
    if (!accessToken.empty()) {
      request.headers.emplace_back("Authorization", "Bearer " + accessToken);
    }
    Response response;
    try {
      response = co_await Exchange(tls_, request, options_.handshakeTimeout, kMaxNegotiateBody, canceller_);
    } catch (const TransportError& error) {
      throw TransportError(std::string("Failed to complete negotiation with the server: ") + error.what());
    }
    // The link may have begun closing while the coroutine was suspended, so the flag is tested
    // again after the awaits before their results are used.
    ThrowIfClosing();
    const unsigned status = response.result_int();
    if (status < 200 || status >= 300) {
      throw TransportError("Failed to complete negotiation with the server: " + std::to_string(status) + " " +
                           std::string(response.reason()));
    }
    // Other 2xx codes, such as 204, pass the range test above but are still refused here.
    if (status != 200) {
      throw TransportError("Unexpected status code returned from negotiate '" + std::to_string(status) + "'");
    }
    // With exceptions switched off, bad syntax yields a discarded value, which the next test turns
    // into a TransportError.
    const json body = json::parse(response.body(), nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
      throw TransportError("The negotiate answer of " + hub.ToString() + " is not a JSON object.");
    }
    if (HasText(body, "error")) {
      throw TransportError(TextOf(body["error"]));
    }
    if (body.contains("ProtocolVersion")) {
      throw TransportError("The server at " + hub.ToString() +
                           " speaks an older hub protocol that is not supported.");
    }
    // Handled before the token checks because a redirect answer needs neither a token nor a
    // transport list; the next pass negotiates afresh with the new address.
    if (body.contains("url")) {
      if (redirects >= kMaxRedirects) {
        throw TransportError("Negotiate redirection limit exceeded.");
      }
      auto next = body["url"].is_string() ? ParseUrl(body["url"].get<std::string>()) : std::nullopt;
      if (!next) {
        throw TransportError("The negotiate answer redirects to an invalid address: " + TextOf(body["url"]));
      }
      hub = *next;
      if (auto it = body.find("accessToken"); it != body.end() && it->is_string()) {
        accessToken = it->get<std::string>();
      }
      continue;
    }
    // A numeric negotiateVersion of 1 or more selects "connectionToken"; a missing, non-numeric or
    // lower one, such as 0, falls back to "connectionId".
    const auto version = body.find("negotiateVersion");
    const bool v1 = version != body.end() && version->is_number() && version->get<double>() >= 1;
    const auto tokenIt = body.find(v1 ? "connectionToken" : "connectionId");
    if (tokenIt == body.end() || !tokenIt->is_string() || tokenIt->get_ref<const std::string&>().empty()) {
      throw TransportError("The negotiate answer of " + hub.ToString() + " has no connection token.");
    }
    token = tokenIt->get<std::string>();
    if (!OffersWebSockets(body)) {
      throw TransportError("None of the transports supported by the client are supported by the server.");
    }
    {
      // What is stored here is the connection id, even when the socket is opened with a separate
      // connectionToken.
      std::lock_guard lock(infoMutex_);
      connectionId_ = body.contains("connectionId") ? TextOf(body["connectionId"]) : std::string();
    }
    break;
  }

  channel_ = co_await OpenWebSocket(tls_, WebSocketUrl(hub, token, accessToken), {},
                                    options_.handshakeTimeout, options_.maxMessageSize, canceller_);
  ThrowIfClosing();

  // The deadline and its message are set before WatchReceive is started, so the watcher begins
  // with the handshake's limits in place.
  receiveDeadline_ = Clock::now() + options_.handshakeTimeout;
  receiveTimeoutMessage_ = kHandshakeTimeoutError;
  asio::co_spawn(ioc_, WatchReceive(), asio::detached);
  co_await channel_->Write(HandshakeRequest());
  sendDeadline_ = Clock::now() + options_.keepAliveInterval;
  ThrowIfClosing();
  while (true) {
    // One read may bring part of a record or several at once, so text accumulates in buffer_ until
    // SplitRecords finds a complete one.
    buffer_ += co_await channel_->Read();
    ThrowIfClosing();
    auto records = SplitRecords(buffer_);
    if (records.empty()) {
      ThrowIfOversized();
      continue;
    }
    const json answer = json::parse(records.front(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
      throw TransportError("The handshake answer is not a JSON object.");
    }
    if (HasText(answer, "error")) {
      throw TransportError("Server returned handshake error: " + TextOf(answer["error"]));
    }
    // A "type" member marks an ordinary hub message, which must not come before the handshake
    // answer.
    if (answer.contains("type")) {
      throw TransportError("Expected a handshake response from the server.");
    }
    // Messages that arrived together with the handshake answer are kept for later: of three
    // records, the first is consumed here and two go to leftover_.
    leftover_.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
    co_return;
  }
}

// Needs one entry that is both named "WebSockets" and lists the "Text" format; a missing or
// malformed list counts as no offer.
bool HubLink::OffersWebSockets(const json& body) {
  const auto transports = body.find("availableTransports");
  if (transports == body.end() || !transports->is_array()) {
    return false;
  }
  for (const auto& transport : *transports) {
    if (!transport.is_object() || transport.value("transport", json()) != "WebSockets") {
      continue;
    }
    const auto formats = transport.find("transferFormats");
    if (formats != transport.end() && formats->is_array()) {
      for (const auto& format : *formats) {
        if (format == "Text") {
          return true;
        }
      }
    }
  }
  return false;
}

void HubLink::ThrowIfClosing() const {
  if (closing_) {
    throw TransportError(closeReason_.empty() ? kStoppedDuringStart : closeReason_);
  }
}

// A buffer exactly at maxMessageSize still passes; one byte more throws.
void HubLink::ThrowIfOversized() const {
  if (buffer_.size() > options_.maxMessageSize) {
    throw TransportError("The server sent a message larger than the limit.");
  }
}

}  // namespace net
