/*
 * Two appenders add JSON values to the end of a caller's string, so a record can be put together
 * piece by piece.
 */
#include "datamodel/JsonText.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>

namespace ZumiDataModel {

void AppendJsonString(std::string& out, std::string_view text) {
  // The library's default handler throws on malformed UTF-8; replace keeps a bad name from
  // stopping the write.
  out += nlohmann::json(std::string(text))
             .dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

void AppendJsonFloat(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return;
  }
  std::array<char, 64> buffer{};
  const float magnitude = std::fabs(value);
  // Plain to_chars takes the shorter form, so 100000 would come out as 1e+05; within this range
  // fixed notation is forced instead.
  const bool positional = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e7f);
  const auto result =
      positional ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed)
                 : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  const std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  out += digits;
  // 120 gives "120" and gains ".0"; 1e7 gives "1e+07" and stays.
  if (digits.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

}  // namespace ZumiDataModel
