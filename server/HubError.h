#pragma once

#include <stdexcept>

namespace server {

// A refusal the caller is meant to read: its message goes back in the completion's error.
struct HubError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace server
