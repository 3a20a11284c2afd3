/*
 * Speaks the hub's JSON protocol for one connection without touching a socket: text comes in
 * through OnMessage, and frames go out in an Output or, for a change stored later, through the
 * sender. The text is cut into records at the separator. The first record has to be the handshake;
 * those after it are hub messages, which lead to a completion, a close or no answer. An unfinished
 * record waits in pending_ for the next message. Once closed_ is set, further input is dropped
 * without an answer.
 */
#include "server/HubSession.h"

#include <nlohmann/json.hpp>

#include "server/HubMessage.h"
#include "server/HubMethods.h"
#include "wire/HubProtocol.h"

namespace server {
namespace {

using nlohmann::json;

// Replace, never throw, should a text ever carry broken UTF-8.
void DumpInto(std::string& out, const json& value) {
  out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Dump(const json& message) {
  std::string text;
  DumpInto(text, message);
  text.push_back(wire::RecordSeparator);
  return text;
}

// A completion, written as the JSON document {"error"|"result", "invocationId", "type"} would be
// dumped (keys in order), straight into the output.
void AppendCompletion(std::string& b, const std::string& id, const InvocationOutcome& outcome) {
  b += '{';
  if (!outcome.ok) {
    b += "\"error\":";
    DumpInto(b, outcome.error);
    b += ',';
  }
  b += "\"invocationId\":";
  DumpInto(b, id);
  // hasResult decides, not whether the result is null: a change is answered without a result key,
  // while a read that returned null would still show one.
  if (outcome.ok && outcome.hasResult) {
    b += ",\"result\":";
    DumpInto(b, outcome.result);
  }
  b += ",\"type\":";
  b += std::to_string(static_cast<int>(wire::MessageType::Completion));
  b += '}';
  b += wire::RecordSeparator;
}

void AddCompletion(HubSession::Output& out, const std::string& id, const InvocationOutcome& outcome) {
  AppendCompletion(out.bytes, id, outcome);
  out.ends.push_back(out.bytes.size());
}

}  // namespace

HubSession::HubSession(const HubMethods& methods, std::size_t maxMessageBytes, Sender later)
    : methods_(methods), maxMessageBytes_(maxMessageBytes), later_(std::move(later)) {}

std::string HubSession::PingFrame() { return Dump({{"type", static_cast<int>(wire::MessageType::Ping)}}); }

std::string HubSession::CloseFrame(const std::optional<std::string>& reason) {
  json message = {{"type", static_cast<int>(wire::MessageType::Close)}};
  if (reason) message["error"] = "Connection closed with an error. " + *reason;
  return Dump(message);
}

std::string HubSession::HandshakeErrorFrame(const std::string& error) { return Dump({{"error", error}}); }

HubSession::Reply HubSession::OnMessage(std::string_view text) {
  Output out;
  OnMessage(text, out);
  Reply reply;
  for (std::size_t i = 0; i < out.Count(); ++i) reply.frames.emplace_back(out.Record(i));
  reply.close = out.close;
  reply.tooBig = out.tooBig;
  return reply;
}

HubSession::Reply HubSession::OnOversizedMessage() {
  Output out;
  OnOversizedMessage(out);
  Reply reply;
  for (std::size_t i = 0; i < out.Count(); ++i) reply.frames.emplace_back(out.Record(i));
  reply.close = out.close;
  reply.tooBig = out.tooBig;
  return reply;
}

// Clears `out` first, so a caller can use one Output for many messages. With | as the separator,
// the messages A|B and C|D give the records A and BC, and D waits in pending_.
void HubSession::OnMessage(std::string_view text, Output& out) {
  out.Clear();
  if (closed_) return;
  // The limit applies to the waiting part plus the whole new text, not to a single record: with a
  // limit of 1000, two records of 600 bytes in one message are refused.
  if (text.size() > maxMessageBytes_ || pending_.size() + text.size() > maxMessageBytes_)
    return OnOversizedMessage(out);
  // A record begun in an earlier message is finished first; the rest is read in place.
  if (!pending_.empty()) {
    const std::size_t end = text.find(wire::RecordSeparator);
    if (end == std::string_view::npos) {
      pending_.append(text);
      return;
    }
    pending_.append(text.substr(0, end));
    text.remove_prefix(end + 1);
    // Taken out of pending_ before it is handled. The clear() is needed because a moved-from
    // string may still hold something.
    const std::string record = std::move(pending_);
    pending_.clear();
    OnRecord(record, out);
    if (out.close) return;
  }
  for (std::size_t end = text.find(wire::RecordSeparator); end != std::string_view::npos;
       end = text.find(wire::RecordSeparator)) {
    OnRecord(text.substr(0, end), out);
    if (out.close) return;
    text.remove_prefix(end + 1);
  }
  pending_.append(text);
}

void HubSession::OnRecord(std::string_view record, Output& out) {
  // Asked anew for each record, so the handshake and the first call may share one message.
  if (handshakeDone_)
    OnHubMessage(record, out);
  else
    OnHandshake(record, out);
  if (out.close) closed_ = true;
}

void HubSession::OnOversizedMessage(Output& out) {
  out.Clear();
  if (closed_) return;
  // Before the handshake is done the client gets a bare error object, the form of a handshake
  // answer, rather than a hub message with a type.
  out.Add(handshakeDone_ ? CloseFrame("The message is larger than the server accepts.")
                         : HandshakeErrorFrame("Handshake was canceled."));
  out.close = closed_ = true;
  out.tooBig = true;
}

void HubSession::OnHandshake(std::string_view record, Output& out) {
  auto fail = [&](const std::string& error) {
    out.Add(HandshakeErrorFrame(error));
    out.close = true;
  };
  json request;
  try {
    request = json::parse(record);
  } catch (const json::exception&) {  // bad syntax, or a number beyond a double's range
    return fail("The handshake request is not valid JSON.");
  }
  if (!request.is_object()) return fail("The handshake request is not a JSON object.");
  const auto protocol = request.find("protocol");
  const auto version = request.find("version");
  if (protocol == request.end() || !protocol->is_string())
    return fail("The handshake request has no protocol.");
  // A version written as 1.0 is a float to the parser and is refused here.
  if (version == request.end() || !version->is_number_integer())
    return fail("The handshake request has no version.");
  if (*protocol != "json")
    return fail("The protocol '" + protocol->get<std::string>() + "' is not supported.");
  if (version->get<int64_t>() != 1)
    return fail("The server does not support version " + std::to_string(version->get<int64_t>()) +
                " of the 'json' protocol.");
  // From here on records are read as hub messages. The empty object tells the client that the
  // handshake was accepted.
  handshakeDone_ = true;
  out.Add(Dump(json::object()));
}

void HubSession::OnHubMessage(std::string_view record, Output& out) {
  using Kind = HubMessage::Kind;
  auto protocolError = [&](const std::string& reason) {
    out.Add(CloseFrame("InvalidDataException: " + reason));
    out.close = true;
  };
  HubMessage message;
  switch (ParseHubMessage(record, message)) {
    case HubMessageParse::NotJson:
      return protocolError("A message is not valid JSON.");
    case HubMessageParse::NotAnObject:
      return protocolError("A message is not a JSON object.");
    case HubMessageParse::Ok:
      break;
  }
  if (message.typeKind != Kind::Integer) return protocolError("A message has no type.");
  const bool hasId = message.idKind != Kind::Missing && message.idKind != Kind::Null;
  if (hasId && message.idKind != Kind::String) return protocolError("An invocationId is not a string.");

  auto complete = [&](const InvocationOutcome& outcome) {
    if (!hasId) return;  // a non-blocking call gets nothing back, errors included
    AddCompletion(out, message.invocationId, outcome);
  };
  // Answers through `complete`, so without an id the refusal is silent, and the connection stays
  // open either way.
  auto refuse = [&](const std::string& error) {
    InvocationOutcome outcome;
    outcome.ok = false;
    outcome.error = error;
    complete(outcome);
  };

  switch (static_cast<wire::MessageType>(message.type)) {
    case wire::MessageType::Invocation: {
      // With an id the caller can be told and the session goes on; without one the fault is
      // reported by closing the connection.
      if (message.targetKind != Kind::String || message.target.empty())
        return hasId ? refuse("Invalid invocation: it has no target.")
                     : protocolError("An invocation has no target.");
      if (message.argumentsKind != Kind::Array)
        return hasId ? refuse("Invalid invocation: its arguments are not an array.")
                     : protocolError("An invocation has no arguments.");
      if (message.hasStreamIds) return refuse("Streaming arguments are not supported.");
      // Without a sender nothing could deliver a later answer, so this overload blocks until a
      // change is stored.
      if (!later_) return complete(methods_.Invoke(message.target, message.arguments));
      // The callback can run after this function has returned, on the thread that completes the
      // write, so it holds copies and refers to neither `out` nor the session. The sender must
      // accept calls from that thread. Such an answer can leave after the answers to later calls,
      // so it is the id that ties it to its call.
      const auto now = methods_.Invoke(
          message.target, message.arguments,
          [send = later_, hasId, id = message.invocationId](const InvocationOutcome& outcome) {
            if (!hasId) return;
            std::string frame;
            AppendCompletion(frame, id, outcome);
            send(std::move(frame));
          });
      // Set for reads, refusals and changes whose write was quicker; empty means the callback
      // above answers.
      if (now) complete(*now);
      return;
    }
    case wire::MessageType::StreamInvocation:
      return refuse("Streaming methods are not supported.");
    case wire::MessageType::Close:
      out.close = true;  // the client leaves; nothing more to send
      return;
    case wire::MessageType::Ping:
    case wire::MessageType::CancelInvocation:
    default:
      return;  // pings need no answer; unknown types are ignored
  }
}

}  // namespace server
