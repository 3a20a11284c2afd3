#include "net/HubConnection.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/Log.h"
#include "wire/BeastTransport.h"
#include "wire/HubProtocol.h"

namespace net {

namespace {

using namespace wire;
using namespace wire::transport;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kMaxRedirects = 100;
constexpr std::size_t kMaxNegotiateBody = 1024 * 1024;
constexpr const char* kServerTimeoutError = "Server timeout elapsed without receiving a message from the server.";
constexpr const char* kHandshakeTimeoutError = "The server did not answer the handshake in time.";
constexpr const char* kStoppedDuringStart = "The connection was stopped during its start.";

std::string CallTimeoutError(const std::string& method, std::chrono::milliseconds limit) {
  const auto tenths = (limit.count() + 50) / 100;
  std::string seconds = std::to_string(tenths / 10);
  if (tenths % 10 != 0) seconds += "." + std::to_string(tenths % 10);
  return "Invocation '" + method + "' timed out: the server sent no answer within " + seconds + " s.";
}

std::string TextOf(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// A future of its own that follows `source`: an engine future has room for one
// awaiting flow, and a start or stop may be awaited by several. Main thread only.
engine::Future<void> Follow(const engine::Future<void>& source) {
  engine::Promise<void> promise;
  source.OnComplete([promise](const engine::Future<void>& done) {
    if (done.HasError()) {
      promise.SetError(done.Error());
    } else {
      promise.SetValue();
    }
  });
  return promise.GetFuture();
}

bool HasText(const json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && !it->is_null() && !(it->is_string() && it->get_ref<const std::string&>().empty());
}

// One connection attempt and the connection it makes, with its own I/O thread.
// Everything but the members marked "main thread" and the atomics is touched
// on the I/O thread only.
class HubLink {
 public:
  HubLink(Url hub, const HubConnectionOptions& options, std::mutex& infoMutex, std::string& connectionId,
             std::string& lastError)
      : hub_(std::move(hub)),
        options_(options),
        tls_({options.verifyTls, options.caFile}),
        infoMutex_(infoMutex),
        connectionId_(connectionId),
        lastError_(lastError) {}

  ~HubLink() {
    // Anything still running is cut off; the thread ends when its handlers are done.
    asio::post(ioc_, [this] { Drop("The connection was stopped."); });
    guard_.reset();
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  // ---- main thread ----
  void Launch() {
    asio::co_spawn(ioc_, Run(), asio::detached);
    thread_ = StartIoThread(ioc_, "Hub connection", [](const std::string& line) { engine::Log::Error(line); });
  }

  HubConnectionState State() const { return state_.load(); }
  engine::Future<void> StartFuture() const { return startPromise_.GetFuture(); }

  engine::Future<json> Invoke(const std::string& method, const json& arguments) {
    const std::string id = std::to_string(nextId_++);
    std::string frame;
    try {
      frame = Frame({{"type", static_cast<int>(MessageType::Invocation)},
                     {"invocationId", id},
                     {"target", method},
                     {"arguments", arguments}});
    } catch (const json::exception& error) {
      return engine::MakeFailedFuture<json>("Cannot invoke '" + method +
                                            "': its arguments are not valid JSON text (" + error.what() + ").");
    }
    engine::Promise<json> promise;
    asio::post(ioc_, [this, id, method, frame = std::move(frame), promise]() mutable {
      Send(id, method, std::move(frame), promise);
    });
    return promise.GetFuture();
  }

  engine::Future<void> RequestStop() {
    engine::Promise<void> promise;
    stopRequestedByMain_ = true;
    asio::post(ioc_, [this, promise] { Stop(promise); });
    return promise.GetFuture();
  }

  bool StopRequested() const { return stopRequestedByMain_; }

 private:
  // ---- I/O thread ----
  asio::awaitable<void> Run() {
    std::string failure;
    try {
      co_await Open();
    } catch (const std::exception& error) {
      failure = !closeReason_.empty() ? closeReason_ : error.what();
    }
    if (failure.empty() && closing_) {
      failure = closeReason_.empty() ? kStoppedDuringStart : closeReason_;
    }
    if (failure.empty()) {
      connected_ = true;
      state_ = HubConnectionState::Connected;
      receiveDeadline_ = Clock::now() + options_.serverTimeout;
      receiveTimeoutMessage_ = kServerTimeoutError;
      receiveTimer_.cancel();  // the watch re-arms for the new, possibly earlier, deadline
      startPromise_.SetValue();
      engine::Log::Info("Connected to the rating hub at " + hub_.ToString());
      asio::co_spawn(ioc_, KeepAlive(), asio::detached);
      try {
        co_await ReadLoop();
      } catch (const std::exception& error) {
        if (closeReason_.empty() && !stopRequested_) {
          closeReason_ = error.what();
        }
      }
      failure = closeReason_;
    }
    Finish(failure);
  }

  asio::awaitable<void> Open() {
    Url hub = hub_;
    std::string accessToken;
    std::string token;
    for (int redirects = 0;; ++redirects) {
      Request request;
      request.verb = http::verb::post;
      request.url = NegotiateUrl(hub);
      request.headers = {{"Content-Type", "text/plain;charset=UTF-8"}, {"X-Requested-With", "XMLHttpRequest"}};
      if (!accessToken.empty()) {
        request.headers.emplace_back("Authorization", "Bearer " + accessToken);
      }
      Response response;
      try {
        response = co_await Exchange(tls_, request, options_.handshakeTimeout, kMaxNegotiateBody, canceller_);
      } catch (const TransportError& error) {
        throw TransportError(std::string("Failed to complete negotiation with the server: ") + error.what());
      }
      ThrowIfClosing();
      const unsigned status = response.result_int();
      if (status < 200 || status >= 300) {
        throw TransportError("Failed to complete negotiation with the server: " + std::to_string(status) + " " +
                             std::string(response.reason()));
      }
      if (status != 200) {
        throw TransportError("Unexpected status code returned from negotiate '" + std::to_string(status) + "'");
      }
      const json body = json::parse(response.body(), nullptr, false);
      if (body.is_discarded() || !body.is_object()) {
        throw TransportError("The negotiate answer of " + hub.ToString() + " is not a JSON object.");
      }
      if (HasText(body, "error")) {
        throw TransportError(TextOf(body["error"]));
      }
      if (body.contains("ProtocolVersion")) {
        throw TransportError("The server at " + hub.ToString() + " speaks an older hub protocol that is not supported.");
      }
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
        std::lock_guard lock(infoMutex_);
        connectionId_ = body.contains("connectionId") ? TextOf(body["connectionId"]) : std::string();
      }
      break;
    }

    channel_ = co_await OpenWebSocket(tls_, WebSocketUrl(hub, token, accessToken), {}, options_.handshakeTimeout,
                                      options_.maxMessageSize, canceller_);
    ThrowIfClosing();

    receiveDeadline_ = Clock::now() + options_.handshakeTimeout;
    receiveTimeoutMessage_ = kHandshakeTimeoutError;
    asio::co_spawn(ioc_, WatchReceive(), asio::detached);
    co_await channel_->Write(HandshakeRequest());
    sendDeadline_ = Clock::now() + options_.keepAliveInterval;
    ThrowIfClosing();
    while (true) {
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
      if (answer.contains("type")) {
        throw TransportError("Expected a handshake response from the server.");
      }
      leftover_.assign(std::make_move_iterator(records.begin() + 1), std::make_move_iterator(records.end()));
      co_return;
    }
  }

  static bool OffersWebSockets(const json& body) {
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

  void ThrowIfClosing() const {
    if (closing_) {
      throw TransportError(closeReason_.empty() ? kStoppedDuringStart : closeReason_);
    }
  }

  void ThrowIfOversized() const {
    if (buffer_.size() > options_.maxMessageSize) {
      throw TransportError("The server sent a message larger than the limit.");
    }
  }

  asio::awaitable<void> ReadLoop() {
    for (const auto& record : std::exchange(leftover_, {})) {
      Handle(record);
    }
    while (true) {
      buffer_ += co_await channel_->Read();
      receiveDeadline_ = Clock::now() + options_.serverTimeout;
      for (const auto& record : SplitRecords(buffer_)) {
        Handle(record);
      }
      if (buffer_.size() > options_.maxMessageSize) {
        Drop("The server sent a message larger than the limit.");
      }
    }
  }

  void Handle(const std::string& record) {
    if (aborted_) {
      return;
    }
    const json message = json::parse(record, nullptr, false);
    const auto type = message.is_object() ? message.find("type") : message.end();
    if (message.is_discarded() || !message.is_object() || type == message.end() || !type->is_number_integer()) {
      Drop("Protocol error: the server sent a message that is not a hub message.");
      return;
    }
    switch (static_cast<MessageType>(type->get<int>())) {
      case MessageType::Completion:
        Complete(message);
        break;
      case MessageType::Ping:
        break;
      case MessageType::Close:
        closeReason_ = HasText(message, "error") ? "Server returned an error on close: " + TextOf(message["error"])
                                                 : "The server closed the connection.";
        BeginClose();
        break;
      case MessageType::Invocation:
        // The game offers no client methods; a call that waits for an answer gets an error.
        if (auto id = message.find("invocationId"); id != message.end() && id->is_string()) {
          Enqueue(Frame({{"type", static_cast<int>(MessageType::Completion)},
                         {"invocationId", *id},
                         {"error", "Client didn't provide a result."}}));
        }
        break;
      default:
        break;
    }
  }

  void Complete(const json& message) {
    const auto id = message.find("invocationId");
    if (id == message.end() || !id->is_string()) {
      Drop("Protocol error: a completion without an invocation id.");
      return;
    }
    const auto pending = pending_.find(id->get<std::string>());
    if (pending == pending_.end()) {
      return;  // not ours, or already answered: nothing waits for it
    }
    auto promise = pending->second.promise;
    pending_.erase(pending);  // its timer goes with it
    const bool hasError = HasText(message, "error");
    const auto result = message.find("result");
    if (hasError && result != message.end()) {
      promise.SetError("Protocol error: a completion carries both a result and an error.");
      Drop("Protocol error: a completion carries both a result and an error.");
    } else if (hasError) {
      promise.SetError(TextOf(message["error"]));
    } else {
      promise.SetValue(result != message.end() ? *result : json());
    }
  }

  void Send(const std::string& id, const std::string& method, std::string frame, engine::Promise<json> promise) {
    if (!connected_ || closing_) {
      promise.SetError(NotConnectedError(method));
      return;
    }
    Pending& call = pending_.emplace(id, Pending{promise, {}}).first->second;
    if (options_.callTimeout.count() > 0) {
      // A server that keeps pinging but never answers must not hold the call for ever.
      call.timer = std::make_unique<asio::steady_timer>(ioc_, options_.callTimeout);
      call.timer->async_wait([this, id, method](const boost::system::error_code& error) {
        if (error) {
          return;  // answered, or the connection ended first: the timer went with the call
        }
        const auto expired = pending_.find(id);
        if (expired == pending_.end()) {
          return;
        }
        auto late = expired->second.promise;
        pending_.erase(expired);
        late.SetError(CallTimeoutError(method, options_.callTimeout));
      });
    }
    Enqueue(std::move(frame));
  }

  void Enqueue(std::string frame) {
    queue_.push_back(std::move(frame));
    sendDeadline_ = Clock::now() + options_.keepAliveInterval;
    KickWriter();
  }

  void KickWriter() {
    if (writing_ || aborted_ || !channel_) {
      return;
    }
    writing_ = true;
    asio::co_spawn(ioc_, WriteLoop(), asio::detached);
  }

  asio::awaitable<void> WriteLoop() {
    std::string failure;
    try {
      while (!queue_.empty() && !aborted_) {
        const std::string frame = std::move(queue_.front());
        queue_.pop_front();
        co_await channel_->Write(frame);
      }
      if (closeAfterWrites_ && !closeSent_ && !aborted_) {
        closeSent_ = true;
        co_await channel_->Close();
      }
    } catch (const std::exception& error) {
      failure = error.what();
    }
    writing_ = false;
    if (!failure.empty()) {
      Drop(failure);
    }
  }

  asio::awaitable<void> KeepAlive() {
    while (!closing_) {
      sendTimer_.expires_at(sendDeadline_);
      boost::system::error_code ignored;
      co_await sendTimer_.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
      if (closing_) {
        break;
      }
      if (Clock::now() >= sendDeadline_) {
        Enqueue(Frame({{"type", static_cast<int>(MessageType::Ping)}}));
      }
    }
  }

  asio::awaitable<void> WatchReceive() {
    while (!aborted_) {
      receiveTimer_.expires_at(receiveDeadline_);
      boost::system::error_code ignored;
      co_await receiveTimer_.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
      if (aborted_) {
        break;
      }
      if (Clock::now() >= receiveDeadline_) {
        Drop(receiveTimeoutMessage_);
        break;
      }
    }
  }

  // The closing handshake: what is queued is dropped, the socket closes
  // cleanly, and the read loop ends with the server's close frame.
  void BeginClose() {
    if (closing_) {
      return;
    }
    closing_ = true;
    state_ = HubConnectionState::Disconnected;
    sendTimer_.cancel();
    queue_.clear();
    closeAfterWrites_ = true;
    if (stopRequested_) {
      queue_.push_back(Frame({{"type", static_cast<int>(MessageType::Close)}}));
    }
    KickWriter();
    closeTimer_.expires_after(std::min(options_.handshakeTimeout, std::chrono::milliseconds(5000)));
    closeTimer_.async_wait([this](const boost::system::error_code& error) {
      if (!error) {
        Drop("The close handshake timed out.");
      }
    });
  }

  void Stop(engine::Promise<void> promise) {
    stopPromises_.push_back(promise);
    if (ended_) {
      CompleteStops();
      return;
    }
    if (stopRequested_) {
      return;
    }
    stopRequested_ = true;
    if (!connected_) {
      Drop(kStoppedDuringStart);
    } else {
      BeginClose();
    }
  }

  // Cuts the connection at once; the loops end with errors and Run finishes.
  void Drop(const std::string& reason) {
    if (aborted_) {
      return;
    }
    aborted_ = true;
    closing_ = true;
    const bool cleanStop = stopRequested_ && connected_;
    if (closeReason_.empty() && !cleanStop) {
      closeReason_ = reason;
    }
    state_ = HubConnectionState::Disconnected;
    sendTimer_.cancel();
    receiveTimer_.cancel();
    closeTimer_.cancel();
    canceller_.Cancel();
    if (channel_) {
      channel_->Abort();
    }
  }

  void Finish(const std::string& failure) {
    const bool wasConnected = connected_;
    Drop(failure.empty() ? std::string("The connection was closed.") : failure);
    const std::string callError =
        failure.empty() ? std::string(kConnectionClosedError) : std::string(kConnectionClosedError) + " " + failure;
    // The reason first: a caller woken by its failed call may ask LastError() at once.
    {
      std::lock_guard lock(infoMutex_);
      lastError_ = failure;
    }
    for (auto& [id, call] : std::exchange(pending_, {})) {
      call.promise.SetError(callError);
    }
    queue_.clear();
    if (!wasConnected) {
      engine::Log::Warning("Could not connect to the rating hub at " + hub_.ToString() + ": " + failure);
      startPromise_.SetError(failure);
    } else if (!failure.empty()) {
      engine::Log::Warning("The rating hub connection was lost: " + failure);
    }
    ended_ = true;
    CompleteStops();
  }

  void CompleteStops() {
    for (auto& promise : std::exchange(stopPromises_, {})) {
      promise.SetValue();
    }
  }

  // Configuration.
  const Url hub_;
  const HubConnectionOptions options_;
  TlsContextSource tls_;  // I/O thread only: made there, on the first secure step
  std::mutex& infoMutex_;
  std::string& connectionId_;
  std::string& lastError_;

  // The I/O machinery; declared first among the I/O members so it is destroyed last.
  asio::io_context ioc_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_{ioc_.get_executor()};
  std::thread thread_;

  std::atomic<HubConnectionState> state_{HubConnectionState::Disconnected};
  engine::Promise<void> startPromise_;

  // Main thread.
  int nextId_ = 0;
  bool stopRequestedByMain_ = false;

  // I/O thread.
  Canceller canceller_;
  std::unique_ptr<WebSocketChannel> channel_;
  asio::steady_timer sendTimer_{ioc_};
  asio::steady_timer receiveTimer_{ioc_};
  asio::steady_timer closeTimer_{ioc_};
  Clock::time_point sendDeadline_ = Clock::now();
  Clock::time_point receiveDeadline_ = Clock::now();
  std::string receiveTimeoutMessage_;
  std::string buffer_;
  std::vector<std::string> leftover_;
  struct Pending {
    engine::Promise<json> promise;
    std::unique_ptr<asio::steady_timer> timer;  // the call's time limit; destroying it cancels the wait
  };
  std::map<std::string, Pending> pending_;
  std::deque<std::string> queue_;
  std::vector<engine::Promise<void>> stopPromises_;
  std::string closeReason_;
  bool connected_ = false;
  bool closing_ = false;
  bool aborted_ = false;
  bool stopRequested_ = false;
  bool writing_ = false;
  bool closeAfterWrites_ = false;
  bool closeSent_ = false;
  bool ended_ = false;
};

}  // namespace

class HubConnection::Impl {
 public:
  Impl(std::string url, HubConnectionOptions options) : hubUrl(std::move(url)), options(std::move(options)) {}

  std::string hubUrl;
  HubConnectionOptions options;
  std::unique_ptr<HubLink> link;  // destroyed before the info it writes to
  mutable std::mutex infoMutex;
  std::string connectionId;
  std::string lastError;

  ~Impl() { link.reset(); }
};

HubConnection::HubConnection(std::string hubUrl, HubConnectionOptions options)
    : impl_(std::make_unique<Impl>(std::move(hubUrl), std::move(options))) {}

HubConnection::~HubConnection() = default;

engine::Future<void> HubConnection::Start() {
  auto& link = impl_->link;
  if (link && !link->StopRequested()) {
    if (link->State() == HubConnectionState::Connected) {
      return engine::MakeReadyFuture();
    }
    if (auto start = link->StartFuture(); !start.IsReady()) {
      return Follow(start);
    }
  }
  link.reset();  // joins the previous connection's thread

  auto fail = [this](std::string message) {
    std::lock_guard lock(impl_->infoMutex);
    impl_->lastError = message;
    engine::Log::Warning("Could not connect to the rating hub: " + message);
    return engine::MakeFailedFuture<void>(std::move(message));
  };
  const auto url = ParseUrl(impl_->hubUrl);
  if (!url) {
    return fail("Invalid hub URL: " + impl_->hubUrl);
  }
  // The TLS context, when the address needs one, is made on the link's own
  // thread: loading the certificate store would cost the main thread a frame.
  link = std::make_unique<HubLink>(*url, impl_->options, impl_->infoMutex, impl_->connectionId,
                                   impl_->lastError);
  link->Launch();
  return link->StartFuture();
}

engine::Future<void> HubConnection::Stop() {
  if (!impl_->link) {
    return engine::MakeReadyFuture();
  }
  return impl_->link->RequestStop();
}

HubConnectionState HubConnection::State() const {
  return impl_->link ? impl_->link->State() : HubConnectionState::Disconnected;
}

engine::Future<nlohmann::json> HubConnection::InvokeRaw(std::string method, nlohmann::json arguments) {
  if (State() != HubConnectionState::Connected || impl_->link->StopRequested()) {
    return engine::MakeFailedFuture<nlohmann::json>(NotConnectedError(method));
  }
  if (arguments.is_null()) {
    arguments = nlohmann::json::array();
  } else if (!arguments.is_array()) {
    arguments = nlohmann::json::array({std::move(arguments)});
  }
  return impl_->link->Invoke(method, arguments);
}

const std::string& HubConnection::HubUrl() const { return impl_->hubUrl; }

std::string HubConnection::ConnectionId() const {
  std::lock_guard lock(impl_->infoMutex);
  return impl_->connectionId;
}

std::string HubConnection::LastError() const {
  std::lock_guard lock(impl_->infoMutex);
  return impl_->lastError;
}

}  // namespace net
