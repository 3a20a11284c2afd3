/*
 * Plays one connection's share of the load: Setup opens the socket and fetches the players' stored
 * scores, Play invokes the random mix, Close ends the connection. Setup and Play both run Pump,
 * handing it a `next` that builds requests and a `done` that takes the judged completions. Results
 * gather in tally_, while LoadShared holds what the connections have in common, such as the budget
 * and the end time. Setup has to come first, because Play counts on from the scores it loaded.
 */
#include <utility>

#include "tools/hubload/LoadConnection.h"

#include <algorithm>
#include <optional>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "wire/HubProtocol.h"

namespace hubload {
namespace {

namespace asio = boost::asio;
using asio::use_awaitable;
using nlohmann::json;

constexpr std::size_t kProblemsKept = 10;
// While the other connections are still setting up, an idle one pings the hub this often so
// the hub does not take it for a silent client.
constexpr auto kIdlePing = std::chrono::seconds(5);

// Built outside the coroutines: GCC 12 cannot take a braced JSON inside a co_await.
std::string PingFrame() { return wire::Frame({{"type", static_cast<int>(wire::MessageType::Ping)}}); }

}  // namespace

// Repeats are dropped so that one failure hitting many calls does not crowd out the others.
void KeepProblem(std::vector<std::string>& problems, std::string problem) {
  if (problems.size() >= kProblemsKept ||
      std::find(problems.begin(), problems.end(), problem) != problems.end())
    return;
  problems.push_back(std::move(problem));
}

// Fractions of a millisecond are cut off: 1.5 gives 1500 ms, 0.0005 gives 0.
std::chrono::milliseconds Millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

struct LoadConnection::Request {
  Method method;
  std::size_t player;
  json arguments;
};

// The index goes into the seed so that each connection draws its own sequence, repeatable for the
// same options: seed 2 and index 3 give 2000009.
LoadConnection::LoadConnection(asio::io_context& io, LoadShared& shared, int index)
    : io_(io),
      shared_(shared),
      socket_(&shared.received),
      random_(shared.options.seed * 1000003ULL + static_cast<uint64_t>(index)) {
  const Options& o = shared.options;
  // With 10 players on 4 connections, connection 1 gets players 1, 5 and 9. No player is on two
  // connections, so a score total has a single writer.
  for (int64_t p = index; p < o.PlayerCount(); p += o.connections)
    players_.push_back({PlayerGuid(o.playerTag, p), 0});
}

// One coroutine both sends and reads, so inFlight_ needs no lock. An exception from the socket or
// from `done` passes through and leaves inFlight_ as it was, which Play uses to count the
// unanswered calls.
template <class Next, class Done>
asio::awaitable<void> LoadConnection::Pump(Next& next, Done& done) {
  const auto pipeline = static_cast<std::size_t>(shared_.options.pipeline);
  bool more = true;
  for (;;) {
    // Fills the pipeline, then reads one message and tops it up again; a pipeline of 1 waits for
    // each answer before the next call.
    while (more && inFlight_.size() < pipeline) {
      std::optional<Request> request = next();
      if (!request) {
        more = false;
        break;
      }
      std::string id = std::to_string(nextId_++);
      json invocation = {{"type", static_cast<int>(wire::MessageType::Invocation)},
                         {"invocationId", id},
                         {"target", MethodName(request->method)},
                         {"arguments", std::move(request->arguments)}};
      // Recorded before the send, so the latency includes the write and a call whose write fails
      // still counts as in flight. The id can be moved because the JSON already has its copy.
      inFlight_.push_back({std::move(id), request->method, request->player, LoadClock::now()});
      co_await socket_.Send(wire::Frame(invocation));
    }
    if (inFlight_.empty()) co_return;
    const json message = co_await socket_.Next();
    if (message["type"] != static_cast<int>(wire::MessageType::Completion)) continue;  // pings and the like
    const auto id = message.find("invocationId");
    // Completions are matched by id, not by order. An id that is absent or not a string takes the
    // same path as an unknown one and counts as a stray.
    const auto call = id == message.end() || !id->is_string()
                          ? inFlight_.end()
                          : std::find_if(inFlight_.begin(), inFlight_.end(), [&](const InFlight& f) {
                              return f.id == id->get_ref<const std::string&>();
                            });
    if (call == inFlight_.end()) {
      ++tally_.strays;
      KeepProblem(tally_.problems, "a completion of no invocation in flight: " + message.dump());
      continue;
    }
    // Copied out because erase invalidates `call`. The entry is gone before `done` runs, so a
    // throw there does not leave an answered call in flight.
    const InFlight finished = *call;
    inFlight_.erase(call);
    done(finished, message, Judge(finished.method, message, shared_.options.PlayerCount()));
  }
}

asio::awaitable<void> LoadConnection::Setup() {
  const Options& o = shared_.options;
  try {
    co_await socket_.Open(o.target, Millis(o.timeoutSeconds));
    // Each player: Registration, then GetScore, so SetScore goes on from the stored total.
    std::size_t step = 0;
    // Even steps register and odd steps read the score: step 4 is Registration for player 2, step
    // 5 is GetScore for the same player.
    auto next = [&]() -> std::optional<Request> {
      if (step >= 2 * players_.size()) return std::nullopt;
      const std::size_t player = step / 2;
      const Method method = step % 2 == 0 ? Method::Registration : Method::GetScore;
      ++step;
      return Request{method, player, Arguments(method, players_[player].guid, 0, o.payloadKey)};
    };
    auto done = [&](const InFlight& call, const json& completion, const Judgement& judgement) {
      // One bad answer ends the setup of the whole connection: the throw passes through Pump to
      // the catch below, and `ready` stays false.
      if (judgement.outcome != Outcome::Ok)
        throw WireError("setting up player " + players_[call.player].guid + ": " + judgement.problem);
      if (call.method == Method::GetScore) {
        players_[call.player].score = completion["result"].get<int64_t>();
        ++tally_.playersReady;
      }
    };
    co_await Pump(next, done);
    tally_.ready = true;
  } catch (const std::exception& e) {
    KeepProblem(tally_.problems, std::string("setup: ") + e.what());
  }
  // Counted after a failure too; otherwise the connections waiting below would never see the full
  // number.
  ++shared_.settled;
  if (!tally_.ready) co_return;
  // Wait for the others, so the mix starts on every connection at once.
  asio::steady_timer timer(io_);
  while (shared_.settled.load() < o.connections) {
    timer.expires_after(std::chrono::milliseconds(20));
    co_await timer.async_wait(use_awaitable);
    if (LoadClock::now() - socket_.LastSent() > kIdlePing) co_await socket_.Send(PingFrame());
  }
}

asio::awaitable<void> LoadConnection::Play() {
  const Options& o = shared_.options;
  auto next = [&]() -> std::optional<Request> {
    // Time is checked first, so a call refused for lateness takes nothing from the budget.
    if (LoadClock::now() >= shared_.runEnd) return std::nullopt;
    // fetch_sub returns the value before the subtraction: with 1 left, the first caller sees 1 and
    // sends, the next sees 0 and stops. Later calls push it below zero, which still reads as
    // spent.
    if (shared_.budget.fetch_sub(1, std::memory_order_relaxed) <= 0) return std::nullopt;
    const Method method = o.mix.Pick(random_);
    const std::size_t player = static_cast<std::size_t>(random_() % players_.size());
    // Raised by 1 to 100 before sending, so each SetScore carries a higher total than the last:
    // 500 with a draw of 42 becomes 543.
    if (method == Method::SetScore) players_[player].score += 1 + static_cast<int64_t>(random_() % 100);
    const auto m = static_cast<std::size_t>(method);
    ++tally_.sent[m];
    return Request{method, player,
                   Arguments(method, players_[player].guid, players_[player].score, o.payloadKey)};
  };
  auto done = [&](const InFlight& call, const json&, const Judgement& judgement) {
    const auto m = static_cast<std::size_t>(call.method);
    const auto now = LoadClock::now();
    // One sample for each completion, whatever its outcome; RunLoad takes the number of samples as
    // the number completed.
    tally_.latencies[m].push_back(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - call.sentAt).count());
    tally_.lastCompleted = now;
    switch (judgement.outcome) {
      case Outcome::Ok:
        ++tally_.ok[m];
        break;
      case Outcome::Error:
        ++tally_.errors[m];
        KeepProblem(tally_.problems, judgement.problem);
        break;
      case Outcome::Malformed:
        ++tally_.malformed[m];
        KeepProblem(tally_.problems, judgement.problem);
        break;
    }
  };
  try {
    co_await Pump(next, done);
  } catch (const std::exception& e) {
    tally_.lost = true;
    // Moved into the tally and cleared here, so the same calls are not counted again as in flight.
    tally_.unanswered += static_cast<int64_t>(inFlight_.size());
    inFlight_.clear();
    KeepProblem(tally_.problems, std::string("connection lost: ") + e.what());
  }
  // Stays false when the phase is stopped while this coroutine is suspended; RunLoad then counts
  // the calls still in inFlight_.
  tally_.finished = true;
}

asio::awaitable<void> LoadConnection::Close() {
  try {
    co_await socket_.Close();
  } catch (const std::exception&) {
    // The hub may close first; either way the connection is over.
  }
}

}  // namespace hubload
