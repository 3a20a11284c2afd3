#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wire {

// Framing of the SignalR JSON hub protocol: every message is one JSON text
// followed by the record separator.
inline constexpr char RecordSeparator = '\x1e';

enum class MessageType {
  Invocation = 1,
  StreamItem = 2,
  Completion = 3,
  StreamInvocation = 4,
  CancelInvocation = 5,
  Ping = 6,
  Close = 7,
};

// Takes every complete record out of `buffer`; an unfinished tail stays there
// for the next read.
std::vector<std::string> SplitRecords(std::string& buffer);

std::string Frame(const nlohmann::json& message);

// {"protocol":"json","version":1} with its separator.
std::string HandshakeRequest();

}  // namespace wire
