#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace server {

// The player record as the game sends it: {"guid":..,"Name":..,"Score":..,"City":..,"Number":..}.
struct PlayerText {
  std::string guid;
  std::optional<std::string> name;
  double score = 0.0;
  std::optional<std::string> city;
  std::optional<std::string> number;
};

// The winner form: {"guid":..,"Name":..,"City":..,"Number":..}, all strings.
struct WinnerText {
  std::string guid;
  std::string name;
  std::string city;
  std::string number;
};

// Both read a hub argument that must be a JSON string holding the record's JSON text, and
// throw HubError with a message for the player when it is not one.
PlayerText ParsePlayerText(const nlohmann::json& argument);
WinnerText ParseWinnerText(const nlohmann::json& argument);

// Longest identifier the server stores; the game's are 36 characters.
inline constexpr std::size_t MaxGuidLength = 64;

}  // namespace server
