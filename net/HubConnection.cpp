#include "net/HubConnection.h"

#include "engine/Log.h"
#include "net/HubLink.h"
#include "wire/Url.h"

namespace net {

namespace {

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
  const auto url = wire::ParseUrl(impl_->hubUrl);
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
