/*
 * Validates what a hub says before the first call, turning each unusable answer into a
 * TransportError. Both functions parse without exceptions, so malformed JSON fails the same object
 * check as a number or an array. They look for the hub's own error before going further into the
 * answer, so its text reaches the caller.
 */
#include "wire/HubHandshake.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "wire/WebSocketChannel.h"

namespace wire {

namespace {

using nlohmann::json;
using transport::TransportError;

// The hub's "error" as text, whatever its shape.
std::string ErrorText(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

bool OffersWebSockets(const json& answer) {
  const auto transports = answer.find("availableTransports");
  return transports != answer.end() && transports->is_array() &&
         std::any_of(transports->begin(), transports->end(), [](const json& t) {
           // The object test must come first, as value() throws on anything else; an entry without
           // the key compares as null and does not match.
           return t.is_object() && t.value("transport", json()) == "WebSockets";
         });
}

}  // namespace

std::string ConnectionTokenOf(unsigned status, const std::string& body, const std::string& where) {
  if (status != 200) throw TransportError(where + " answered " + std::to_string(status) + ": " + body);
  const json answer = json::parse(body, nullptr, false);
  if (!answer.is_object()) throw TransportError(where + " gave no JSON object.");
  // The key alone means refusal: even a null error is reported, as "null".
  if (const auto error = answer.find("error"); error != answer.end()) {
    throw TransportError(where + " refused: " + ErrorText(*error));
  }
  if (!OffersWebSockets(answer)) throw TransportError(where + " offers no WebSockets.");
  const auto version = answer.find("negotiateVersion");
  // A version of 1 sent as a string does not count, so connectionId is read then.
  const bool v1 = version != answer.end() && version->is_number() && version->get<double>() >= 1;
  const char* key = v1 ? "connectionToken" : "connectionId";
  const auto token = answer.find(key);
  if (token == answer.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
    throw TransportError(where + " gave no " + key + ".");
  }
  return token->get<std::string>();
}

void CheckHandshakeAnswer(const std::string& record, const std::string& where) {
  const json answer = json::parse(record, nullptr, false);
  // A record with a type is rejected before its error is read, while a bare {} passes.
  if (!answer.is_object() || answer.contains("type")) {
    throw TransportError("The hub at " + where + " gave no handshake answer.");
  }
  if (const auto error = answer.find("error"); error != answer.end()) {
    throw TransportError("The hub at " + where + " refused the handshake: " + ErrorText(*error));
  }
}

}  // namespace wire
