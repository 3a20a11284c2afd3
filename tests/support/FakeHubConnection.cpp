/*
 * Plays a hub connection inside the test process. Script calls fill scripts_, and InvokeRaw logs
 * each call, picks its reply and settles the promise or parks it in held_. Start and Stop follow
 * their own scripted outcomes and keep waiting promises in heldStarts_ and heldStops_. All of them
 * share state_, which decides whether a call is accepted, and losing the connection fails the
 * parked calls.
 */
#include "tests/support/FakeHubConnection.h"

#include <algorithm>

namespace testsupport {

using net::HubConnectionState;

void FakeHubConnection::Script(const std::string& method, Reply reply) {
  // A fixed reply becomes a responder that ignores its arguments and returns a copy each time.
  // Script and Respond thus share one slot, and the later of the two wins.
  scripts_[method].standing = [reply = std::move(reply)](const nlohmann::json&) { return reply; };
}

void FakeHubConnection::ScriptOnce(const std::string& method, Reply reply) {
  scripts_[method].once.push_back(std::move(reply));
}

void FakeHubConnection::Respond(const std::string& method, Responder responder) {
  scripts_[method].standing = std::move(responder);
}

void FakeHubConnection::ClearScript(const std::string& method) { scripts_.erase(method); }

std::size_t FakeHubConnection::HeldCount(const std::string& method) const {
  return static_cast<std::size_t>(
      std::count_if(held_.begin(), held_.end(), [&](const Held& held) { return held.method == method; }));
}

// New calls are appended to held_, so the first match is the oldest. The entry is removed before
// the caller settles the promise, so no call can be answered twice.
std::optional<engine::Promise<nlohmann::json>> FakeHubConnection::TakeHeld(const std::string& method) {
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& held) { return held.method == method; });
  if (it == held_.end()) {
    return std::nullopt;
  }
  auto promise = it->promise;
  held_.erase(it);
  return promise;
}

bool FakeHubConnection::CompleteHeld(const std::string& method, nlohmann::json result) {
  auto promise = TakeHeld(method);
  if (!promise) {
    return false;
  }
  promise->SetValue(std::move(result));
  return true;
}

bool FakeHubConnection::FailHeld(const std::string& method, std::string error) {
  auto promise = TakeHeld(method);
  if (!promise) {
    return false;
  }
  promise->SetError(std::move(error));
  return true;
}

void FakeHubConnection::ScriptStart(Outcome outcome, std::string error) {
  startOutcome_ = outcome;
  startError_ = std::move(error);
}

bool FakeHubConnection::CompleteStart() {
  if (heldStarts_.empty()) {
    return false;
  }
  // The state changes before the promises are settled, so whoever reacts to the start already sees
  // Connected.
  state_ = HubConnectionState::Connected;
  // exchange leaves the member empty and the loop walks a list of its own, so each waiting start
  // is settled just once.
  for (auto& promise : std::exchange(heldStarts_, {})) {
    promise.SetValue();
  }
  return true;
}

bool FakeHubConnection::FailStart(const std::string& error) {
  if (heldStarts_.empty()) {
    return false;
  }
  state_ = HubConnectionState::Disconnected;
  for (auto& promise : std::exchange(heldStarts_, {})) {
    promise.SetError(error);
  }
  return true;
}

void FakeHubConnection::ScriptStop(Outcome outcome, std::string error) {
  stopOutcome_ = outcome;
  stopError_ = std::move(error);
}

bool FakeHubConnection::CompleteStop() {
  if (heldStops_.empty()) {
    return false;
  }
  state_ = HubConnectionState::Disconnected;
  // Held calls fail before the stop completes, the same order as in Stop().
  FailAllHeld(net::kConnectionClosedError);
  for (auto& promise : std::exchange(heldStops_, {})) {
    promise.SetValue();
  }
  return true;
}

void FakeHubConnection::Drop(const std::string& reason) {
  state_ = HubConnectionState::Disconnected;
  FailAllHeld(reason);
}

std::vector<FakeHubConnection::Call> FakeHubConnection::CallsTo(const std::string& method) const {
  std::vector<Call> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [&](const Call& call) { return call.method == method; });
  return found;
}

std::size_t FakeHubConnection::CountOf(const std::string& method) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& call) { return call.method == method; }));
}

std::vector<std::string> FakeHubConnection::Methods() const {
  std::vector<std::string> methods;
  for (const auto& call : calls_) {
    methods.push_back(call.method);
  }
  return methods;
}

// Only the two call logs are emptied; scripts, held calls and the start and stop counts stay.
void FakeHubConnection::ClearCalls() {
  calls_.clear();
  rejected_.clear();
}

engine::Future<void> FakeHubConnection::Start() {
  ++startCount_;
  engine::Promise<void> promise;
  // A connected fake succeeds at once, even when ScriptStart asked for Fail or Hold.
  if (state_ == HubConnectionState::Connected) {
    promise.SetValue();
    return promise.GetFuture();
  }
  switch (startOutcome_) {
    case Outcome::Succeed:
      state_ = HubConnectionState::Connected;
      promise.SetValue();
      break;
    case Outcome::Fail:
      promise.SetError(startError_);
      break;
    case Outcome::Hold:
      heldStarts_.push_back(promise);
      break;
  }
  return promise.GetFuture();
}

engine::Future<void> FakeHubConnection::Stop() {
  ++stopCount_;
  engine::Promise<void> promise;
  switch (stopOutcome_) {
    case Outcome::Succeed:
      state_ = HubConnectionState::Disconnected;
      FailAllHeld(net::kConnectionClosedError);
      // A start still waiting can no longer succeed, so it gets an error instead of staying open.
      for (auto& start : std::exchange(heldStarts_, {})) {
        start.SetError("The connection was stopped during its start.");
      }
      promise.SetValue();
      break;
    case Outcome::Fail:
      promise.SetError(stopError_);
      break;
    case Outcome::Hold:
      // The state is left alone until CompleteStop, so a connected fake still accepts calls
      // meanwhile.
      heldStops_.push_back(promise);
      break;
  }
  return promise.GetFuture();
}

engine::Future<nlohmann::json> FakeHubConnection::InvokeRaw(std::string method, nlohmann::json arguments) {
  // Keeps the rule that logged arguments are an array: a lone 5 becomes [5], and null becomes
  // [null].
  if (!arguments.is_array()) {
    arguments = nlohmann::json::array({std::move(arguments)});
  }
  engine::Promise<nlohmann::json> promise;
  // A refused call goes to rejected_ alone and uses up no one-shot reply, so the script is intact
  // for a call made after connecting.
  if (state_ != HubConnectionState::Connected) {
    rejected_.push_back({method, arguments});
    promise.SetError(net::NotConnectedError(method));
    return promise.GetFuture();
  }
  calls_.push_back({method, arguments});

  Reply reply = Reply::Void();
  if (auto it = scripts_.find(method); it != scripts_.end()) {
    if (!it->second.once.empty()) {
      // A one-shot is removed as it is used: with one queued error and a standing value, the first
      // call fails and later ones get the value.
      reply = std::move(it->second.once.front());
      it->second.once.pop_front();
    } else if (it->second.standing) {
      reply = it->second.standing(arguments);
    }
  }
  switch (reply.kind) {
    case Reply::Kind::Value:
      promise.SetValue(std::move(reply.result));
      break;
    case Reply::Kind::Error:
      promise.SetError(std::move(reply.error));
      break;
    case Reply::Kind::Hold:
      // The name is moved only here, after the log and the lookup have used it.
      held_.push_back({std::move(method), promise});
      break;
  }
  return promise.GetFuture();
}

void FakeHubConnection::FailAllHeld(const std::string& error) {
  for (auto& held : std::exchange(held_, {})) {
    held.promise.SetError(error);
  }
}

}  // namespace testsupport
