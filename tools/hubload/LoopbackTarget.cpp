/*
 * Turns a hub URL into a Target and refuses hosts that are not loopback. ParseLoopbackTarget cuts
 * off the scheme, then the authority and path, and has Boost.Asio read the host as a numeric
 * address, so no name is looked up. The Target keeps both the host as written, used in Url(), and
 * the numeric address, used in HubUrl(). Input it cannot accept ends in an OptionError.
 */
#include <utility>

#include "tools/hubload/LoopbackTarget.h"

#include <algorithm>
#include <cctype>

#include <boost/asio/ip/address.hpp>

namespace hubload {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The unsigned char matters: tolower is undefined for negative values other than EOF.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

[[noreturn]] void NotLoopback(std::string_view host) {
  throw OptionError("hubload only targets this machine (127.0.0.0/8, ::1 or localhost); refusing '" +
                    std::string(host) + "'");
}

uint16_t ParsePort(std::string_view text, std::string_view url) {
  // Five digits at most keep stoi far from overflow, and the digit test turns away signs and
  // spaces that stoi would accept.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    throw OptionError("bad port in '" + std::string(url) + "'");
  const int port = std::stoi(std::string(text));
  if (port < 1 || port > 65535) throw OptionError("bad port in '" + std::string(url) + "'");
  return static_cast<uint16_t>(port);
}

}  // namespace

// Port 80 is the default for http and is left out.
std::string Target::HostHeader() const { return port == 80 ? host : host + ":" + std::to_string(port); }

std::string Target::Url() const { return "http://" + HostHeader() + path; }

wire::Url Target::HubUrl() const {
  wire::Url url;
  url.host = address;
  url.port = std::to_string(port);
  url.path = path;
  return url;
}

Target ParseLoopbackTarget(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.size() < kScheme.size() || Lower(url.substr(0, kScheme.size())) != kScheme)
    throw OptionError(
        "the target must be an http:// URL of the hub, like http://127.0.0.1:5000/hello; got '" +
        std::string(url) + "'");
  std::string_view rest = url.substr(kScheme.size());
  if (rest.find_first_of("?#") != std::string_view::npos)
    throw OptionError("give the hub URL without a query or fragment: '" + std::string(url) + "'");
  const auto slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  // In "localhost@other" the host is what follows the @, so an authority with a user part is
  // refused outright.
  if (authority.find('@') != std::string_view::npos) NotLoopback(authority);

  Target target;
  std::string_view host;
  std::string_view port;
  // An IPv6 address has colons of its own, so the port is looked for only after the bracket:
  // "[::1]:5000" gives host "[::1]" and port "5000".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) throw OptionError("bad address in '" + std::string(url) + "'");
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') throw OptionError("bad address in '" + std::string(url) + "'");
      port = after.substr(1);
      if (port.empty()) throw OptionError("bad port in '" + std::string(url) + "'");
    }
  } else {
    const auto colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      // A colon with nothing after it is an error, not a request for the default port.
      if (port.empty()) throw OptionError("bad port in '" + std::string(url) + "'");
    }
  }
  if (host.empty()) throw OptionError("no host in '" + std::string(url) + "'");

  if (Lower(host) == "localhost") {
    // Named, not resolved: a resolver could be told anything.
    target.address = "127.0.0.1";
  } else {
    const bool bracketed = host.front() == '[';
    const std::string literal(bracketed ? host.substr(1, host.size() - 2) : host);
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(literal, error);
    if (error || address.is_v6() != bracketed) NotLoopback(host);
    if (!address.is_loopback()) NotLoopback(host);
    target.address = address.to_string();
  }
  target.host = std::string(host);
  // Without a port in the URL, the target keeps its default of 80.
  if (!port.empty()) target.port = ParsePort(port, url);
  target.path = path.empty() || path == "/" ? "/hello" : std::string(path);
  return target;
}

}  // namespace hubload
