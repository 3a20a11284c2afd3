#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Future.h"
#include "net/HubClient.h"

namespace testsupport {

// A scripted, in-process stand-in for the rating hub, for unit tests of game
// components. Every call is recorded; answers are scripted per method; all
// completions go through engine::Promise, so they reach the caller from
// engine::Dispatcher::Main().RunPending() just like the real connection's.
// Main thread only.
//
// Unless scripted otherwise: the fake starts Disconnected, Start() connects,
// Stop() disconnects, and a method with no script completes with null (what a
// void method answers; a typed Invoke then reports the wrong type).
class FakeHubConnection : public net::HubClient {
 public:
  struct Call {
    std::string method;
    nlohmann::json arguments;  // always an array
  };

  // What one call answers.
  struct Reply {
    enum class Kind { Value, Error, Hold };
    Kind kind = Kind::Value;
    nlohmann::json result;  // Kind::Value
    std::string error;      // Kind::Error

    static Reply Value(nlohmann::json result) { return {Kind::Value, std::move(result), {}}; }
    static Reply Void() { return {Kind::Value, nullptr, {}}; }
    static Reply Error(std::string message) { return {Kind::Error, nullptr, std::move(message)}; }
    // Never answers on its own: see CompleteHeld, FailHeld, Drop, Stop.
    static Reply Hold() { return {Kind::Hold, nullptr, {}}; }
  };
  using Responder = std::function<Reply(const nlohmann::json& arguments)>;

  // ---- answers, per method ----
  // One-shot replies are used first, oldest first; then the standing reply.
  void Answer(const std::string& method, nlohmann::json result) {
    Script(method, Reply::Value(std::move(result)));
  }
  void AnswerOnce(const std::string& method, nlohmann::json result) {
    ScriptOnce(method, Reply::Value(std::move(result)));
  }
  void FailWith(const std::string& method, std::string error) {
    Script(method, Reply::Error(std::move(error)));
  }
  void FailOnce(const std::string& method, std::string error) {
    ScriptOnce(method, Reply::Error(std::move(error)));
  }
  void Hold(const std::string& method) { Script(method, Reply::Hold()); }
  void HoldOnce(const std::string& method) { ScriptOnce(method, Reply::Hold()); }
  void Script(const std::string& method, Reply reply);
  void ScriptOnce(const std::string& method, Reply reply);
  // A standing answer computed from the call's arguments.
  void Respond(const std::string& method, Responder responder);
  void ClearScript(const std::string& method);

  // ---- calls that are being held ----
  std::size_t HeldCount() const { return held_.size(); }
  std::size_t HeldCount(const std::string& method) const;
  // Answer / fail the oldest held call of `method`; false when there is none.
  bool CompleteHeld(const std::string& method, nlohmann::json result = nullptr);
  bool FailHeld(const std::string& method, std::string error);

  // ---- the connection ----
  enum class Outcome { Succeed, Fail, Hold };
  void SetState(net::HubConnectionState state) { state_ = state; }
  // Start(): Succeed connects; Fail keeps Disconnected and fails with `error`;
  // Hold waits for CompleteStart / FailStart.
  void ScriptStart(Outcome outcome, std::string error = "Connection refused");
  bool CompleteStart();
  bool FailStart(const std::string& error = "Connection refused");
  // Stop(): Succeed disconnects (held calls fail); Fail fails the future and
  // leaves the state; Hold waits for CompleteStop.
  void ScriptStop(Outcome outcome, std::string error = "Stop failed");
  bool CompleteStop();
  // The connection is lost: Disconnected, and every held call fails.
  void Drop(const std::string& reason = "The connection was lost.");
  int StartCount() const { return startCount_; }
  int StopCount() const { return stopCount_; }

  // ---- what was called ----
  // Calls made while Connected (the ones a server would have seen), in order.
  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<Call> CallsTo(const std::string& method) const;
  std::size_t CountOf(const std::string& method) const;
  std::vector<std::string> Methods() const;
  // Calls made while Disconnected: they failed at once.
  const std::vector<Call>& RejectedCalls() const { return rejected_; }
  void ClearCalls();

  // ---- net::HubClient ----
  engine::Future<void> Start() override;
  engine::Future<void> Stop() override;
  net::HubConnectionState State() const override { return state_; }
  engine::Future<nlohmann::json> InvokeRaw(std::string method, nlohmann::json arguments) override;

 private:
  struct Script_ {
    std::deque<Reply> once;
    Responder standing;
  };
  struct Held {
    std::string method;
    engine::Promise<nlohmann::json> promise;
  };

  // The first held call to `method`, taken out of the held ones (none when there is none).
  std::optional<engine::Promise<nlohmann::json>> TakeHeld(const std::string& method);
  void FailAllHeld(const std::string& error);

  net::HubConnectionState state_ = net::HubConnectionState::Disconnected;
  std::map<std::string, Script_> scripts_;
  std::vector<Held> held_;
  std::vector<Call> calls_;
  std::vector<Call> rejected_;

  Outcome startOutcome_ = Outcome::Succeed;
  std::string startError_ = "Connection refused";
  std::vector<engine::Promise<void>> heldStarts_;
  Outcome stopOutcome_ = Outcome::Succeed;
  std::string stopError_ = "Stop failed";
  std::vector<engine::Promise<void>> heldStops_;
  int startCount_ = 0;
  int stopCount_ = 0;
};

}  // namespace testsupport
