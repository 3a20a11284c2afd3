#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "wire/Url.h"

namespace hubload {

// A command line the tool will not run: a bad option or a target off this machine.
struct OptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The hub the load goes to. It is always on this machine: the tool opens hundreds of
// connections and writes players into the rating, which is nothing to point at a live server.
struct Target {
  std::string host;     // as written, for the Host header ("127.0.0.1", "localhost", "[::1]")
  std::string address;  // the numeric loopback address connected to
  uint16_t port = 80;
  std::string path = "/hello";

  std::string HostHeader() const;
  std::string Url() const;
  // The address wire's clients connect to: the numeric address (checked to be this machine's)
  // names the host too.
  wire::Url HubUrl() const;
};

// Reads "http://HOST[:PORT][/PATH]". HOST must be a loopback address (127.0.0.0/8, ::1) or
// "localhost"; an empty path means "/hello". Anything else throws OptionError before any
// connection is made.
Target ParseLoopbackTarget(std::string_view url);

}  // namespace hubload
