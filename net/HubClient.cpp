/*
 * Turns connection states and mistyped hub results into text for messages and logs.
 */
#include "net/HubClient.h"

namespace net {

namespace {

// Counts bytes: a text of 130 becomes 120 plus the dots, 123 in all.
std::string Shortened(std::string text) {
  constexpr std::size_t kLimit = 120;
  if (text.size() > kLimit) {
    text.resize(kLimit);
    text += "...";
  }
  return text;
}

}  // namespace

std::string ToString(HubConnectionState state) {
  return state == HubConnectionState::Connected ? "Connected" : "Disconnected";
}

// The replace handler keeps invalid UTF-8 from making dump throw here; raw_ keeps the full text.
ResultTypeMismatch::ResultTypeMismatch(const std::string& method, const std::string& expected,
                                       const nlohmann::json& result)
    : std::runtime_error("The result of '" + method + "' is not " + expected + ": " +
                         Shortened(result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))),
      raw_(result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {}

}  // namespace net
