#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

// The fields of one hub message that the server acts on, read in one pass over its text with no
// document built: each field's kind as found, its value where the server uses it. Other fields
// (headers, ...) are skipped; of a field given twice the last one counts.
struct HubMessage {
  enum class Kind { Missing, Null, String, Integer, Array, Other };

  Kind typeKind = Kind::Missing;
  int64_t type = 0;
  Kind idKind = Kind::Missing;
  std::string invocationId;
  Kind targetKind = Kind::Missing;
  std::string target;
  Kind argumentsKind = Kind::Missing;
  // Each argument as it came; a nested object or array stands as an empty one (every method
  // takes text, so its contents never matter).
  nlohmann::json arguments = nlohmann::json::array();
  bool hasStreamIds = false;  // a non-empty streamIds array
};

enum class HubMessageParse { Ok, NotJson, NotAnObject };

// Reads one record (without its separator) into `message`, which should be fresh.
HubMessageParse ParseHubMessage(std::string_view record, HubMessage& message);

}  // namespace server
