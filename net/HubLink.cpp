/*
 * Carries one hub connection from launch to its end on an I/O thread of its own. Run opens the
 * connection, reads until the read loop throws, and passes the outcome to Finish, which fails the
 * open calls and completes the waiting stops. An end can begin politely in BeginClose or abruptly
 * in Drop; both only set flags and wake the coroutines, which then unwind into Finish. Main-thread
 * calls reach this state by posting to the I/O context.
 */
#include "net/HubLink.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include "engine/Log.h"
#include "wire/HubProtocol.h"

namespace net {

using namespace wire;
using namespace wire::transport;
using nlohmann::json;

namespace {

constexpr const char* kServerTimeoutError =
    "Server timeout elapsed without receiving a message from the server.";

}  // namespace

std::string HubLink::TextOf(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

bool HubLink::HasText(const json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && !it->is_null() &&
         !(it->is_string() && it->get_ref<const std::string&>().empty());
}

HubLink::HubLink(Url hub, const HubConnectionOptions& options, std::mutex& infoMutex,
                 std::string& connectionId, std::string& lastError)
    : hub_(std::move(hub)),
      options_(options),
      tls_({options.verifyTls, options.caFile}),
      infoMutex_(infoMutex),
      connectionId_(connectionId),
      lastError_(lastError) {}

HubLink::~HubLink() {
  // Anything still running is cut off, and once the link has finished its thread ends at once:
  // what is left then is only the WebSocket's own timer of a closing handshake that the abort
  // cut short, which would hold the thread for the whole handshake timeout (the game's exit).
  asio::post(ioc_, [this] {
    destroying_ = true;
    Drop("The connection was stopped.");
    if (ended_) {
      ioc_.stop();
    }
  });
  // Released only after the post above, so the context still has work until that handler has run.
  guard_.reset();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void HubLink::Launch() {
  asio::co_spawn(ioc_, Run(), asio::detached);
  thread_ = StartIoThread(ioc_, "Hub connection", [](const std::string& line) { engine::Log::Error(line); });
}

engine::Future<json> HubLink::Invoke(const std::string& method, const json& arguments) {
  // Ids are handed out on the main thread only, so the counter needs no lock.
  const std::string id = std::to_string(nextId_++);
  std::string frame;
  // The frame is built before posting, so arguments that cannot be dumped, such as invalid UTF-8,
  // fail this call alone and never reach the I/O thread.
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

engine::Future<void> HubLink::RequestStop() {
  engine::Promise<void> promise;
  // Set at once for the main thread: HubConnection refuses new calls from here on, without waiting
  // for the posted Stop to run.
  stopRequestedByMain_ = true;
  asio::post(ioc_, [this, promise] { Stop(promise); });
  return promise.GetFuture();
}

asio::awaitable<void> HubLink::Run() {
  std::string failure;
  try {
    co_await Open();
  } catch (const std::exception& error) {
    // A recorded reason wins, because the exception is often just the aftermath of the Drop that
    // recorded it.
    failure = !closeReason_.empty() ? closeReason_ : error.what();
  }
  // Open can also return normally after a close has begun; that still counts as a failed start.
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
      // After a requested stop the read error is the expected end, so the reason stays empty and
      // Finish treats the end as clean.
      if (closeReason_.empty() && !stopRequested_) {
        closeReason_ = error.what();
      }
    }
    failure = closeReason_;
  }
  Finish(failure);
}

// The closing handshake: what is queued is dropped, the socket closes
// cleanly, and the read loop ends with the server's close frame.
void HubLink::BeginClose() {
  if (closing_) {
    return;
  }
  closing_ = true;
  state_ = HubConnectionState::Disconnected;
  // Wakes KeepAlive, which sees closing_ and ends.
  sendTimer_.cancel();
  queue_.clear();
  closeAfterWrites_ = true;
  // The hub's close message goes out only when this side asked to stop; after a server's close
  // just the socket is closed.
  if (stopRequested_) {
    queue_.push_back(Frame({{"type", static_cast<int>(MessageType::Close)}}));
  }
  KickWriter();
  // Waits five seconds at most: the default 15000 ms gives 5000, a setting of 2000 stays 2000.
  closeTimer_.expires_after(std::min(options_.handshakeTimeout, std::chrono::milliseconds(5000)));
  closeTimer_.async_wait([this](const boost::system::error_code& error) {
    if (!error) {
      Drop("The close handshake timed out.");
    }
  });
}

void HubLink::Stop(const engine::Promise<void>& promise) {
  stopPromises_.push_back(promise);
  // The link is already down, so nothing would complete this promise later.
  if (ended_) {
    CompleteStops();
    return;
  }
  // A stop is already under way; Finish completes this promise with the others.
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
void HubLink::Drop(const std::string& reason) {
  if (aborted_) {
    return;
  }
  aborted_ = true;
  closing_ = true;
  // A stop of an established connection is no failure, so the reason passed in is not recorded.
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

void HubLink::Finish(const std::string& failure) {
  const bool wasConnected = connected_;
  // Does nothing if the link was already cut; otherwise it ends the timers and the channel that
  // are still active.
  Drop(failure.empty() ? std::string("The connection was closed.") : failure);
  const std::string callError = failure.empty() ? std::string(kConnectionClosedError)
                                                : std::string(kConnectionClosedError) + " " + failure;
  // The reason first: a caller woken by its failed call may ask LastError() at once.
  {
    std::lock_guard lock(infoMutex_);
    lastError_ = failure;
  }
  // Emptying the map first leaves no entry for a late timer handler to find; destroying the
  // entries cancels their timers.
  for (auto& [id, call] : std::exchange(pending_, {})) {
    call.promise.SetError(callError);
  }
  queue_.clear();
  // The start promise is failed only if Run has not already completed it on connecting.
  if (!wasConnected) {
    engine::Log::Warning("Could not connect to the rating hub at " + hub_.ToString() + ": " + failure);
    startPromise_.SetError(failure);
  } else if (!failure.empty()) {
    engine::Log::Warning("The rating hub connection was lost: " + failure);
  }
  ended_ = true;
  CompleteStops();
  // The destructor's handler ran before ended_ was set and so left stopping the context to this
  // line.
  if (destroying_) {
    ioc_.stop();
  }
}

void HubLink::CompleteStops() {
  for (auto& promise : std::exchange(stopPromises_, {})) {
    promise.SetValue();
  }
}

}  // namespace net
