#pragma once
// The player record and the winner form as JSON text, exactly as the game sends them to the
// hub; the server's tests and the load tool send the same text.

#include <optional>
#include <string>
#include <string_view>

namespace wire {

struct PlayerRecord {
  std::optional<std::string> guid;
  std::optional<std::string> name;
  float score = 0.0f;
  std::optional<std::string> city;
  std::optional<std::string> number;
};

// {"guid":...,"Name":...,"Score":...,"City":...,"Number":...}: these keys in this order, no
// whitespace; absent strings are null. Strings take JSON's standard escaping (other characters,
// Cyrillic included, as they are; malformed UTF-8 becomes U+FFFD). Score is its shortest
// round-trip digits, positional from 1e-5 up to 1e7 and the shorter form beyond, with ".0" when
// neither a point nor an exponent is there (120 is 120.0); NaN and the infinities, which JSON has
// no number for, are the strings "NaN", "Infinity" and "-Infinity".
std::string PlayerRecordJson(const PlayerRecord& record);

// {"guid":...,"Name":...,"City":...,"Number":...}: all four strings, no Score, no whitespace.
std::string WinnerJson(std::string_view guid, std::string_view name, std::string_view city,
                       std::string_view number);

}  // namespace wire
