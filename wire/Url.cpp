/*
 * Splits an http(s) or ws(s) address into a Url and joins it into text again. ParseUrl fills in a
 * default port and a path of "/" where the address has none, and the other functions build on
 * that. NegotiateUrl and WebSocketUrl each extend a copy of the hub address, keeping its own query
 * in front.
 */
#include "wire/Url.h"

#include <algorithm>
#include <cctype>

namespace wire {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsDefaultPort(const Url& url) { return url.port == (url.secure ? "443" : "80"); }

// A colon in the host means an IPv6 literal, which needs its brackets back to keep it apart from
// the port.
std::string BracketedHost(const Url& url) {
  return url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
}

}  // namespace

std::string Url::HostHeader() const {
  return IsDefaultPort(*this) ? BracketedHost(*this) : BracketedHost(*this) + ":" + port;
}

std::string Url::Target() const { return query.empty() ? path : path + "?" + query; }

std::string Url::ToString() const { return (secure ? "https://" : "http://") + HostHeader() + Target(); }

std::optional<Url> ParseUrl(std::string_view text) {
  const auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) {
    return std::nullopt;
  }
  Url url;
  const std::string scheme = Lower(text.substr(0, schemeEnd));
  if (scheme == "http" || scheme == "ws") {
    url.secure = false;
  } else if (scheme == "https" || scheme == "wss") {
    url.secure = true;
  } else {
    return std::nullopt;
  }
  std::string_view rest = text.substr(schemeEnd + 3);
  // The fragment goes first, so that a "/", "?" or "@" inside it cannot affect the split.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    rest = rest.substr(0, hash);
  }
  const auto authorityEnd = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view target =
      authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  if (authority.empty() || authority.find('@') != std::string_view::npos) {
    return std::nullopt;
  }

  std::string_view port;
  if (authority.front() == '[') {
    const auto close = authority.find(']');
    // A position of 1 means empty brackets, "[]".
    if (close == std::string_view::npos || close == 1) {
      return std::nullopt;
    }
    url.host = std::string(authority.substr(1, close - 1));
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        return std::nullopt;
      }
      port = after.substr(1);
    }
  } else {
    const auto colon = authority.rfind(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
    }
    // The split is at the last colon, so an unbracketed "::1" leaves ":" as host and is refused
    // here.
    if (url.host.empty() || url.host.find(':') != std::string::npos) {
      return std::nullopt;
    }
  }
  // Also reached by "host:", a colon with nothing after it.
  if (port.empty()) {
    url.port = url.secure ? "443" : "80";
  } else {
    // The order matters: with at most five digits, and nothing but digits, std::stoi can neither
    // throw nor overflow.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(port)) > 65535) {
      return std::nullopt;
    }
    url.port = std::string(port);
  }

  const auto question = target.find('?');
  url.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) {
    url.query = std::string(target.substr(question + 1));
  }
  if (url.path.empty()) {
    url.path = "/";
  }
  return url;
}

Url NegotiateUrl(const Url& hub) {
  Url negotiate = hub;
  // Calling back() needs a non-empty path, which ParseUrl ensures. Both "/hub" and "/hub/" become
  // "/hub/negotiate".
  if (negotiate.path.back() != '/') {
    negotiate.path += '/';
  }
  negotiate.path += "negotiate";
  // Compared in lower case, so a version the hub address already has is kept however it is
  // spelled.
  if (Lower(negotiate.query).find("negotiateversion=") == std::string::npos) {
    negotiate.query += negotiate.query.empty() ? "negotiateVersion=1" : "&negotiateVersion=1";
  }
  return negotiate;
}

Url WebSocketUrl(const Url& hub, const std::string& connectionToken, const std::string& accessToken) {
  Url socket = hub;
  auto add = [&](const std::string& key, const std::string& value) {
    socket.query += (socket.query.empty() ? "" : "&") + key + "=" + UrlEncode(value);
  };
  // With the query "a=1" and the token "x/y" this gives "a=1&id=x%2Fy".
  add("id", connectionToken);
  if (!accessToken.empty()) {
    add("access_token", accessToken);
  }
  return socket;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Works on bytes, so a two-byte UTF-8 letter such as C3 A9 becomes "%C3%A9".
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  return encoded;
}

}  // namespace wire
