/*
 * Runs hub calls against the rules on a simulated clock instead of a socket. InvokeRaw only queues
 * a call with its due time and the fault it drew; Advance moves the clock and hands due calls,
 * front first, to Deliver, which runs the rule and settles the promise. Stop and Drop both end a
 * start under way and fail what is queued, so no caller is left waiting on a closed connection.
 */
#include "tests/explorer/InProcessHub.h"

#include <algorithm>
#include <utility>

#include "server/HubMethods.h"

namespace explorer {

using net::HubConnectionState;

engine::Future<void> InProcessHub::Start() {
  if (state_ == HubConnectionState::Connected) {
    return engine::MakeReadyFuture();
  }
  if (starting_) {
    return startPromise_.GetFuture();  // follows the start under way
  }
  ++starts_;
  starting_ = true;
  startPromise_ = engine::Promise<void>();
  // The server's state picks the delay here, but Advance reads it again when the start falls due:
  // a server that comes back within the 0.02 s lets this start connect.
  startDueAt_ = now_ + (serverUp_ ? kConnectSeconds : kRefuseSeconds);
  return startPromise_.GetFuture();
}

engine::Future<void> InProcessHub::Stop() {
  if (starting_) {
    FinishStart(false);
  }
  state_ = HubConnectionState::Disconnected;
  FailPending(net::kConnectionClosedError);
  return engine::MakeReadyFuture();
}

engine::Future<nlohmann::json> InProcessHub::InvokeRaw(std::string method, nlohmann::json arguments) {
  if (state_ != HubConnectionState::Connected) {
    return engine::MakeFailedFuture<nlohmann::json>(net::NotConnectedError(method));
  }
  if (arguments.is_null()) {
    arguments = nlohmann::json::array();
  } else if (!arguments.is_array()) {
    arguments = nlohmann::json::array({std::move(arguments)});
  }
  Pending call;
  call.method = std::move(method);
  call.arguments = std::move(arguments);
  double delay = kAnswerSeconds;
  if (slowCalls_ > 0) {
    --slowCalls_;
    delay = slowSeconds_;
  }
  // Refusal comes before loss, so a pending lost answer waits for the first call that is not
  // refused. Slowness is drawn separately and can combine with either.
  if (refuseCalls_ > 0) {
    --refuseCalls_;
    call.refuse = true;
  } else if (loseNext_) {
    loseNext_ = false;
    call.loseAnswer = true;
  }
  // One connection answers in order: a quick call waits for a slow one before it.
  const double last = pending_.empty() ? now_ : pending_.back().dueAt;
  // A 2 s slow call made at 10.0 is due at 12.0; a normal call made at 10.5 would be due at 10.51
  // but is moved to 12.0.
  call.dueAt = std::max(last, now_ + delay);
  auto future = call.promise.GetFuture();
  pending_.push_back(std::move(call));
  return future;
}

void InProcessHub::Advance(double seconds) {
  now_ += seconds;
  if (starting_ && startDueAt_ <= now_) {
    FinishStart(serverUp_);
  }
  // The call leaves the queue before delivery, because Deliver may drop the connection and fail
  // everything still queued; the state test then ends the loop.
  while (!pending_.empty() && pending_.front().dueAt <= now_ && state_ == HubConnectionState::Connected) {
    Pending call = std::move(pending_.front());
    pending_.pop_front();
    Deliver(call);
  }
}

void InProcessHub::Deliver(Pending& call) {
  if (call.refuse) {
    call.promise.SetError("The server refused the call.");
    return;
  }
  const server::InvocationOutcome outcome = methods_.Invoke(call.method, call.arguments);
  if (outcome.ok) {
    ++applied_[call.method];
  }
  if (call.loseAnswer) {
    if (outcome.ok) {
      ++appliedUnanswered_[call.method];
    }
    call.promise.SetError(net::kConnectionClosedError);
    Drop();
    return;
  }
  if (!outcome.ok) {
    call.promise.SetError(outcome.error);
  } else {
    if (answered) answered(call.method);
    call.promise.SetValue(outcome.hasResult ? outcome.result : nlohmann::json());
  }
}

void InProcessHub::Drop() {
  if (starting_) {
    FinishStart(false);
  }
  state_ = HubConnectionState::Disconnected;
  FailPending(net::kConnectionClosedError);
}

void InProcessHub::SetServerUp(bool up) {
  serverUp_ = up;
  if (!up) {
    Drop();
  }
}

void InProcessHub::Heal() {
  slowCalls_ = 0;
  refuseCalls_ = 0;
  loseNext_ = false;
}

void InProcessHub::FailPending(const std::string& error) {
  // Empties the queue first, so Idle no longer counts these calls while their promises fail.
  auto calls = std::exchange(pending_, {});
  for (auto& call : calls) {
    call.promise.SetError(error);
  }
}

void InProcessHub::FinishStart(bool connected) {
  starting_ = false;
  auto promise = startPromise_;
  if (connected) {
    state_ = HubConnectionState::Connected;
    promise.SetValue();
  } else {
    state_ = HubConnectionState::Disconnected;
    promise.SetError("Connection refused");
  }
}

int InProcessHub::Applied(const std::string& method) const {
  const auto it = applied_.find(method);
  return it != applied_.end() ? it->second : 0;
}

int InProcessHub::AppliedUnanswered(const std::string& method) const {
  const auto it = appliedUnanswered_.find(method);
  return it != appliedUnanswered_.end() ? it->second : 0;
}

}  // namespace explorer
