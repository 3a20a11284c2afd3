/*
 * Turns an asynchronous hub connection into plain blocking calls. The constructor posts the
 * negotiate request on a private I/O context, puts the returned token into the WebSocket address,
 * then sends the handshake and checks the first record that comes back. Invoke sends one
 * invocation and reads records until the completion with its own id arrives. Both read through
 * NextRecord, which keeps unfinished text in tail_ and whole records in records_, so records that
 * arrive together are not lost between calls. The first failure inside an invocation sets failed_
 * for good.
 */
#include <utility>

#include "wire/BlockingHubClient.h"

#include <type_traits>

#include "wire/BeastTransport.h"
#include "wire/BlockingRun.h"
#include "wire/HubHandshake.h"
#include "wire/HubProtocol.h"

namespace wire {

namespace {

using nlohmann::json;
using transport::TransportError;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxNegotiateBody = 1024 * 1024;
// A stream that grows past this without a record separator is not the hub's.
constexpr std::size_t kMaxTail = 64 * 1024 * 1024;

std::string Ms(std::chrono::milliseconds span) { return std::to_string(span.count()) + " ms"; }

// A field of a message the hub may have sent in any shape.
template <class T>
T FieldOr(const json& message, const char* key, T otherwise) {
  // A missing key and a value of the wrong kind both give the fallback, so {"type":"3"} reads as
  // type 0 in Invoke and is skipped instead of throwing.
  const auto it = message.find(key);
  if (it == message.end()) return otherwise;
  if constexpr (std::is_same_v<T, int>)
    return it->is_number_integer() ? it->template get<int>() : otherwise;
  else
    return it->is_string() ? it->template get<std::string>() : otherwise;
}

// POST {path}/negotiate?negotiateVersion=1: the connection token.
std::string Negotiate(const Url& hub, std::chrono::milliseconds timeout) {
  transport::Request request;
  request.verb = transport::http::verb::post;
  request.url = NegotiateUrl(hub);
  request.headers = {{"Content-Type", "text/plain;charset=UTF-8"}};
  const std::string where = "Negotiate with " + request.url.ToString();
  // The exchange holds references to request, tls and canceller. They may live on this stack
  // because RunFor lets the work finish even after a timeout, before it throws.
  boost::asio::io_context io{1};
  transport::TlsContextSource tls{{}};  // made only for an https:// address
  transport::Canceller canceller;
  transport::Response response;
  try {
    // The limit of the private context is what counts; Beast's own deadline is a backstop.
    response = RunFor(
        io, transport::Exchange(tls, request, 2 * timeout, kMaxNegotiateBody, canceller), timeout,
        [&] { canceller.Cancel(); }, where);
  } catch (const TimedOut&) {
    // TimedOut is itself a TransportError: without this earlier handler the next one would rewrap
    // it and callers could no longer tell a timeout apart.
    throw;
  } catch (const TransportError& error) {
    throw TransportError(where + " failed: " + error.what());
  }
  return ConnectionTokenOf(response.result_int(), response.body(), where);
}

}  // namespace

BlockingHubClient::BlockingHubClient(const Url& hub, std::chrono::milliseconds timeout)
    : BlockingHubClient(hub, hub, timeout) {}

// Each step gets the full timeout anew: with 10 s, negotiate, upgrade, handshake write and
// handshake answer may together take about 40 s.
BlockingHubClient::BlockingHubClient(const Url& negotiateAt, const Url& socketAt,
                                     std::chrono::milliseconds timeout)
    : timeout_(timeout), socket_(WebSocketUrl(socketAt, Negotiate(negotiateAt, timeout)), timeout) {
  socket_.Send(HandshakeRequest());
  // The answer is the first record; more may share its message.
  CheckHandshakeAnswer(NextRecord(Clock::now() + timeout_, "handshake answer"), socketAt.ToString());
}

std::string BlockingHubClient::NextRecord(Clock::time_point deadline, std::string_view waitingFor) {
  // Queued records are served first, without a look at the deadline.
  while (records_.empty()) {
    const std::string late = "No " + std::string(waitingFor) + " came within " + Ms(timeout_) + ".";
    // The cast drops fractions, so 0.4 ms left counts as late.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) throw TimedOut(late);
    std::string message;
    try {
      message = socket_.Receive(left);
    } catch (const TimedOut&) {
      // The socket's own text would name only the remaining time, say 3200 ms; this one names the
      // whole timeout.
      throw TimedOut(late);
    } catch (const transport::WebSocketClosed& closed) {
      throw TransportError("The hub closed the connection before the " + std::string(waitingFor) + ": " +
                           closed.what());
    } catch (const TransportError& error) {
      throw TransportError("The connection failed before the " + std::string(waitingFor) + ": " +
                           error.what());
    }
    // A message may hold several records or only part of one, so the loop reads on until one is
    // complete.
    tail_ += message;
    for (auto& record : SplitRecords(tail_)) records_.push_back(std::move(record));
    if (tail_.size() > kMaxTail) throw TransportError("The hub sends text without record separators.");
  }
  std::string record = std::move(records_.front());
  records_.pop_front();
  return record;
}

json BlockingHubClient::Invoke(std::string_view method, json arguments) {
  if (failed_) throw TransportError("The hub connection has failed before.");
  // One deadline covers all the reads, so a stream of pings cannot prolong the wait.
  const auto deadline = Clock::now() + timeout_;
  const std::string id = std::to_string(nextId_++);
  const std::string waitingFor = "completion of " + std::string(method);
  try {
    socket_.Send(Frame({{"type", static_cast<int>(MessageType::Invocation)},
                        {"invocationId", id},
                        {"target", method},
                        {"arguments", std::move(arguments)}}));
    for (;;) {
      // Parsing without exceptions gives a discarded value for bad JSON, which the object check
      // then rejects.
      json message = json::parse(NextRecord(deadline, waitingFor), nullptr, false);
      if (!message.is_object()) throw TransportError("The hub sent a record that is not a JSON object.");
      const int type = FieldOr(message, "type", 0);
      if (type == static_cast<int>(MessageType::Close)) {
        const auto error = message.find("error");
        throw TransportError("The hub closed the connection before the " + waitingFor +
                             (error != message.end() && error->is_string() ? ": " + error->get<std::string>()
                                                                           : std::string(".")));
      }
      if (type == static_cast<int>(MessageType::Completion) &&
          FieldOr(message, "invocationId", std::string()) == id) {
        // A completion that carries an error is returned too; the caller has to look for it.
        return message;
      }
    }
  } catch (...) {
    failed_ = true;
    throw;
  }
}

}  // namespace wire
