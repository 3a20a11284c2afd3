#pragma once
// The two answers a hub client checks before its first call: negotiate's and the handshake's.
// One reading for wire's blocking client and the load tool's connections (the game's HubLink
// words its failures as the official client does, and follows redirects).
#include <string>

namespace wire {

// The connection token in negotiate's answer (its HTTP `status` and `body`); `where` names the
// request at the start of every message ("Negotiate with http://..."). Throws
// transport::TransportError when the answer is not a hub's: another status, no JSON object, the
// hub's "error", no WebSockets on offer, or no token (connectionToken from negotiate version 1
// on, connectionId before).
std::string ConnectionTokenOf(unsigned status, const std::string& body, const std::string& where);

// Checks the first record after the handshake request. Throws transport::TransportError when it
// is no handshake answer (not an object, or a message with a type) or carries the hub's "error";
// `where` names the hub in the messages.
void CheckHandshakeAnswer(const std::string& record, const std::string& where);

}  // namespace wire
