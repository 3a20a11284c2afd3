#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace wire {

// An absolute http(s) or ws(s) address, split the way a client needs it.
struct Url {
  bool secure = false;  // https / wss
  std::string host;     // without brackets for an IPv6 literal
  std::string port;     // always filled: "80" / "443" when not given
  std::string path;     // starts with '/'
  std::string query;    // without the '?', may be empty

  // host[:port] as the Host header wants it (the port only when not the default).
  std::string HostHeader() const;
  // path[?query]
  std::string Target() const;
  // The address in http(s) form, for messages.
  std::string ToString() const;
};

// http, https, ws and wss, case-insensitive; nullopt for anything else or a
// malformed address (user info, no host, bad port, a fragment is dropped).
std::optional<Url> ParseUrl(std::string_view text);

// {path}/negotiate?{query}&negotiateVersion=1 (the version only when the query
// has none).
Url NegotiateUrl(const Url& hub);

// The hub address with the connection's id (and an access token when the
// server handed one out) added to the query.
Url WebSocketUrl(const Url& hub, const std::string& connectionToken, const std::string& accessToken = {});

// Percent-encodes everything but the unreserved characters.
std::string UrlEncode(std::string_view text);

}  // namespace wire
