#include "wire/PlayerRecord.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

namespace wire {
namespace {

using nlohmann::json;

// One value's JSON text, written by nlohmann/json.
template <class Json>
std::string Text(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

json StringOrNull(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

// The score's number text. nlohmann/json would write 16777216 as 1.6777216e+07 and NaN as
// null; the hub has always read the record in this form, so the number keeps its own rule.
std::string ScoreText(float value) {
  if (std::isnan(value)) return Text(json("NaN"));
  if (std::isinf(value)) return Text(json(value > 0 ? "Infinity" : "-Infinity"));
  std::array<char, 64> buffer{};
  const float magnitude = std::fabs(value);
  const bool positional = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e7f);
  const auto end =
      positional
          ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed).ptr
          : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  std::string digits(buffer.data(), end);
  if (digits.find_first_of(".eE") == std::string::npos) digits += ".0";
  return digits;
}

// An object of keys in the given order, each with its value's JSON text.
std::string Object(std::initializer_list<std::pair<std::string_view, std::string>> members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ',';
    out += Text(json(key));
    out += ':';
    out += value;
  }
  out += '}';
  return out;
}

}  // namespace

std::string PlayerRecordJson(const PlayerRecord& record) {
  return Object({{"guid", Text(StringOrNull(record.guid))},
                 {"Name", Text(StringOrNull(record.name))},
                 {"Score", ScoreText(record.score)},
                 {"City", Text(StringOrNull(record.city))},
                 {"Number", Text(StringOrNull(record.number))}});
}

std::string WinnerJson(std::string_view guid, std::string_view name, std::string_view city,
                       std::string_view number) {
  // No number in it: nlohmann/json writes the whole object, its keys in the order given.
  return Text(nlohmann::ordered_json{{"guid", std::string(guid)},
                                     {"Name", std::string(name)},
                                     {"City", std::string(city)},
                                     {"Number", std::string(number)}});
}

}  // namespace wire
