#include "server/HubSession.h"

#include <nlohmann/json.hpp>

#include "wire/HubProtocol.h"
#include "server/HubMethods.h"

namespace server {
namespace {

using nlohmann::json;

std::string Dump(const json& message) {
    // Replace, never throw, should a text ever carry broken UTF-8.
    std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
    text.push_back(wire::RecordSeparator);
    return text;
}

std::string CompletionFrame(const std::string& id, const InvocationOutcome& outcome) {
    json completion = {{"type", static_cast<int>(wire::MessageType::Completion)}, {"invocationId", id}};
    if (!outcome.ok) completion["error"] = outcome.error;
    else if (outcome.hasResult) completion["result"] = outcome.result;
    return Dump(completion);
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
    Reply reply;
    if (closed_) return reply;
    if (text.size() > maxMessageBytes_ || pending_.size() + text.size() > maxMessageBytes_)
        return OnOversizedMessage();
    pending_.append(text);
    for (const std::string& record : wire::SplitRecords(pending_)) {
        if (handshakeDone_) OnHubMessage(record, reply);
        else OnHandshake(record, reply);
        if (reply.close) {
            closed_ = true;
            break;
        }
    }
    return reply;
}

HubSession::Reply HubSession::OnOversizedMessage() {
    Reply reply;
    if (closed_) return reply;
    reply.frames.push_back(handshakeDone_ ? CloseFrame("The message is larger than the server accepts.")
                                          : HandshakeErrorFrame("Handshake was canceled."));
    reply.close = closed_ = true;
    reply.tooBig = true;
    return reply;
}

void HubSession::OnHandshake(const std::string& record, Reply& reply) {
    auto fail = [&](const std::string& error) {
        reply.frames.push_back(HandshakeErrorFrame(error));
        reply.close = true;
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
    if (version == request.end() || !version->is_number_integer())
        return fail("The handshake request has no version.");
    if (*protocol != "json")
        return fail("The protocol '" + protocol->get<std::string>() + "' is not supported.");
    if (version->get<int64_t>() != 1)
        return fail("The server does not support version " + std::to_string(version->get<int64_t>()) +
                    " of the 'json' protocol.");
    handshakeDone_ = true;
    reply.frames.push_back(Dump(json::object()));
}

void HubSession::OnHubMessage(const std::string& record, Reply& reply) {
    auto protocolError = [&](const std::string& reason) {
        reply.frames.push_back(CloseFrame("InvalidDataException: " + reason));
        reply.close = true;
    };
    json message;
    try {
        message = json::parse(record);
    } catch (const json::exception&) {  // bad syntax, or a number beyond a double's range
        return protocolError("A message is not valid JSON.");
    }
    if (!message.is_object()) return protocolError("A message is not a JSON object.");
    const auto type = message.find("type");
    if (type == message.end() || !type->is_number_integer()) return protocolError("A message has no type.");

    const auto idIt = message.find("invocationId");
    const bool hasId = idIt != message.end() && !idIt->is_null();
    if (hasId && !idIt->is_string()) return protocolError("An invocationId is not a string.");
    const std::string id = hasId ? idIt->get<std::string>() : std::string();

    auto complete = [&](const InvocationOutcome& outcome) {
        if (!hasId) return;  // a non-blocking call gets nothing back, errors included
        reply.frames.push_back(CompletionFrame(id, outcome));
    };
    auto refuse = [&](const std::string& error) {
        InvocationOutcome outcome;
        outcome.ok = false;
        outcome.error = error;
        complete(outcome);
    };

    switch (static_cast<wire::MessageType>(type->get<int64_t>())) {
        case wire::MessageType::Invocation: {
            const auto target = message.find("target");
            const auto arguments = message.find("arguments");
            if (target == message.end() || !target->is_string() || target->get_ref<const std::string&>().empty())
                return hasId ? refuse("Invalid invocation: it has no target.")
                             : protocolError("An invocation has no target.");
            if (arguments == message.end() || !arguments->is_array())
                return hasId ? refuse("Invalid invocation: its arguments are not an array.")
                             : protocolError("An invocation has no arguments.");
            if (const auto streams = message.find("streamIds");
                streams != message.end() && streams->is_array() && !streams->empty())
                return refuse("Streaming arguments are not supported.");
            if (!later_) return complete(methods_.Invoke(target->get<std::string>(), *arguments));
            const auto now = methods_.Invoke(target->get<std::string>(), *arguments,
                                             [send = later_, hasId, id](InvocationOutcome outcome) {
                                                 if (hasId) send(CompletionFrame(id, outcome));
                                             });
            if (now) complete(*now);
            return;
        }
        case wire::MessageType::StreamInvocation:
            return refuse("Streaming methods are not supported.");
        case wire::MessageType::Close:
            reply.close = true;  // the client leaves; nothing more to send
            return;
        case wire::MessageType::Ping:
        case wire::MessageType::CancelInvocation:
        default:
            return;  // pings need no answer; unknown types are ignored
    }
}

}  // namespace server
