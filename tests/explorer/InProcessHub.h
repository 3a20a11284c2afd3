#pragma once
// The rating hub as the game sees it, served in-process by the real rules
// (server::HubMethods over a server::RatingService with its SQLite file), with
// faults put between the two: slow answers, refused calls, answers lost with
// the connection, a connection dropped, the server gone and back.
//
// Time is the explorer's wall clock (seconds, advanced by Advance): a call is
// carried out by the rules when its answer is due, and the answer reaches the
// game through engine::Promise, so it resumes the awaiting flow on the main
// thread at the next frame, like the real connection's. Starts and stops
// behave as the game's own HubConnection does: a start while one is under way
// follows it, a start while connected is done at once, a stop fails every call
// still waiting with the connection-closed error.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Future.h"
#include "net/HubClient.h"

namespace server {
class HubMethods;
}

namespace explorer {

class InProcessHub : public net::HubClient {
 public:
  explicit InProcessHub(server::HubMethods& methods) : methods_(methods) {}

  // ---- faults ----
  // The next `count` calls answer `seconds` late.
  void SlowNext(int count, double seconds) { slowCalls_ = count, slowSeconds_ = seconds; }
  // The next `count` calls are refused by the server (not carried out).
  void RefuseNext(int count) { refuseCalls_ = count; }
  // The next call is carried out, then the connection drops before its answer.
  void LoseNextAnswer() { loseNext_ = true; }
  // The connection drops now: every waiting call fails, not carried out.
  void Drop();
  // The server goes away (connection dropped, starts refused) and comes back.
  void SetServerUp(bool up);
  bool serverUp() const { return serverUp_; }
  // Clears every pending fault (the server stays as it is).
  void Heal();

  // ---- time ----
  // Moves the wall clock on and delivers what has come due by then.
  void Advance(double seconds);
  double now() const { return now_; }
  // Nothing waiting for an answer and no start under way.
  bool Idle() const { return pending_.empty() && !starting_; }

  // ---- what the server saw ----
  // Calls of `method` the rules carried out without an error.
  int Applied(const std::string& method) const;
  // Of those, the ones whose answer was lost with the connection.
  int AppliedUnanswered(const std::string& method) const;
  int starts() const { return starts_; }
  // Told of every call the rules carried out whose answer went to the game.
  std::function<void(const std::string& method)> answered;

  // ---- net::HubClient ----
  engine::Future<void> Start() override;
  engine::Future<void> Stop() override;
  net::HubConnectionState State() const override { return state_; }
  engine::Future<nlohmann::json> InvokeRaw(std::string method, nlohmann::json arguments) override;

  // How long a start takes to stand, or to be refused while the server is gone.
  static constexpr double kConnectSeconds = 0.08;
  static constexpr double kRefuseSeconds = 0.02;
  static constexpr double kAnswerSeconds = 0.01;

 private:
  struct Pending {
    std::string method;
    nlohmann::json arguments;
    engine::Promise<nlohmann::json> promise;
    double dueAt = 0;
    bool refuse = false;
    bool loseAnswer = false;
  };

  void Deliver(Pending& call);
  void FailPending(const std::string& error);
  void FinishStart(bool connected);

  server::HubMethods& methods_;
  net::HubConnectionState state_ = net::HubConnectionState::Disconnected;
  double now_ = 0;
  bool serverUp_ = true;

  std::deque<Pending> pending_;
  bool starting_ = false;
  double startDueAt_ = 0;
  engine::Promise<void> startPromise_;

  int slowCalls_ = 0;
  double slowSeconds_ = 0;
  int refuseCalls_ = 0;
  bool loseNext_ = false;

  std::map<std::string, int> applied_;
  std::map<std::string, int> appliedUnanswered_;
  int starts_ = 0;
};

}  // namespace explorer
