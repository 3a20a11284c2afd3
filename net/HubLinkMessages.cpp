// HubLink once connected: the messages read, the calls and their time limits, the writes and
// the keep-alive both ways.
#include "net/HubLink.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "wire/HubProtocol.h"

namespace net {

using namespace wire;
using namespace wire::transport;
using nlohmann::json;

namespace {

// Rounds to tenths of a second and leaves out a zero fraction: 1250 ms gives 13 tenths, "1.3", and
// 15000 ms gives 150, "15".
std::string CallTimeoutError(const std::string& method, std::chrono::milliseconds limit) {
  const auto tenths = (limit.count() + 50) / 100;
  std::string seconds = std::to_string(tenths / 10);
  if (tenths % 10 != 0) seconds += "." + std::to_string(tenths % 10);
  return "Invocation '" + method + "' timed out: the server sent no answer within " + seconds + " s.";
}

}  // namespace

asio::awaitable<void> HubLink::ReadLoop() {
  // Records left over from the start are handled first, to keep the server's order.
  for (const auto& record : std::exchange(leftover_, {})) {
    Handle(record);
  }
  // Has no exit of its own: a closed or aborted channel makes Read throw, and Run catches that.
  while (true) {
    buffer_ += co_await channel_->Read();
    // Whatever arrives counts as a sign of life, even part of a record.
    receiveDeadline_ = Clock::now() + options_.serverTimeout;
    for (const auto& record : SplitRecords(buffer_)) {
      Handle(record);
    }
    if (buffer_.size() > options_.maxMessageSize) {
      Drop("The server sent a message larger than the limit.");
    }
  }
}

void HubLink::Handle(const std::string& record) {
  // A record earlier in the same batch may have dropped the connection; the rest are then ignored.
  if (aborted_) {
    return;
  }
  // With exceptions off, a parse failure yields a discarded value, which the check below turns
  // into a protocol error.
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
      // Set before the close begins, so that Run reports it as the reason the connection was lost.
      closeReason_ = HasText(message, "error")
                         ? "Server returned an error on close: " + TextOf(message["error"])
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

void HubLink::Complete(const json& message) {
  const auto id = message.find("invocationId");
  if (id == message.end() || !id->is_string()) {
    Drop("Protocol error: a completion without an invocation id.");
    return;
  }
  const auto pending = pending_.find(id->get<std::string>());
  if (pending == pending_.end()) {
    return;  // not ours, or already answered: nothing waits for it
  }
  // Copied out first, since erasing the entry destroys the promise it holds.
  auto promise = pending->second.promise;
  pending_.erase(pending);  // its timer goes with it
  const bool hasError = HasText(message, "error");
  const auto result = message.find("result");
  if (hasError && result != message.end()) {
    // The call gets its specific error before the drop; being erased already, it is not failed
    // again by Finish.
    promise.SetError("Protocol error: a completion carries both a result and an error.");
    Drop("Protocol error: a completion carries both a result and an error.");
  } else if (hasError) {
    promise.SetError(TextOf(message["error"]));
  } else {
    promise.SetValue(result != message.end() ? *result : json());
  }
}

void HubLink::Send(const std::string& id, const std::string& method, std::string frame,
                   const engine::Promise<json>& promise) {
  // Checked again here because the connection may have gone down between the main thread's check
  // and this posted call.
  if (!connected_ || closing_) {
    promise.SetError(NotConnectedError(method));
    return;
  }
  // Registered before the frame is queued, so a completion always finds its call.
  Pending& call = pending_.emplace(id, Pending{promise, {}}).first->second;
  if (options_.callTimeout.count() > 0) {
    // A server that keeps pinging but never answers must not hold the call for ever.
    call.timer = std::make_unique<asio::steady_timer>(ioc_, options_.callTimeout);
    call.timer->async_wait([this, id, method](const boost::system::error_code& error) {
      if (error) {
        return;  // answered, or the connection ended first: the timer went with the call
      }
      // Looked up by id, as the entry may be gone: a timer that expired just before its
      // cancellation still runs this handler without an error.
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

void HubLink::Enqueue(std::string frame) {
  queue_.push_back(std::move(frame));
  // Each frame queued puts off the next ping by a full interval.
  sendDeadline_ = Clock::now() + options_.keepAliveInterval;
  KickWriter();
}

void HubLink::KickWriter() {
  // One writer at a time, as a WebSocket allows no overlapping writes; a running WriteLoop picks
  // up newly queued frames itself.
  if (writing_ || aborted_ || !channel_) {
    return;
  }
  writing_ = true;
  asio::co_spawn(ioc_, WriteLoop(), asio::detached);
}

asio::awaitable<void> HubLink::WriteLoop() {
  std::string failure;
  try {
    while (!queue_.empty() && !aborted_) {
      // Moved into a local that lives through the write, because BeginClose may clear the queue
      // meanwhile.
      const std::string frame = std::move(queue_.front());
      queue_.pop_front();
      co_await channel_->Write(frame);
    }
    // The socket closes only after the queue is drained, so a queued close message goes out first.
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

// The timer is not moved when a frame is sent; the loop wakes at the old deadline and sleeps
// again. With a 15 s interval and a frame sent at 10 s, it wakes at 15, finds the deadline at 25
// and pings then if nothing else was sent.
asio::awaitable<void> HubLink::KeepAlive() {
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

// Runs until the link is aborted rather than merely closing, so a silent server is still noticed
// during the close. The wait's error is ignored because a cancelled timer only means that the flag
// and the deadline must be read again.
asio::awaitable<void> HubLink::WatchReceive() {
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

}  // namespace net
