// The player record as the hub reads it from a method's argument (JSON text in a JSON string).
// A record read back is written again as the game writes it (ZumiDataModel::User) and read once
// more: the second reading must give the same player.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "datamodel/User.h"
#include "server/HubError.h"
#include "server/PlayerText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const nlohmann::json argument = std::string(reinterpret_cast<const char*>(data), size);
  server::PlayerText player;
  try {
    player = server::ParsePlayerText(argument);
  } catch (const server::HubError&) {
    return 0;
  }
  ZUMI_FUZZ_CHECK(!player.guid.empty() && player.guid.size() <= server::MaxGuidLength);
  ZUMI_FUZZ_CHECK(std::isfinite(player.score));

  ZumiDataModel::User user;
  user.guid = player.guid;
  user.Name = player.name;
  user.City = player.city;
  user.Number = player.number;
  const bool scoreFitsAFloat = std::fabs(player.score) <= FLT_MAX;
  if (scoreFitsAFloat) user.Score = static_cast<float>(player.score);
  const server::PlayerText again = server::ParsePlayerText(nlohmann::json(user.ToJson()));
  ZUMI_FUZZ_CHECK(again.guid == player.guid);
  ZUMI_FUZZ_CHECK(again.name == player.name);
  ZUMI_FUZZ_CHECK(again.city == player.city);
  ZUMI_FUZZ_CHECK(again.number == player.number);
  if (scoreFitsAFloat) ZUMI_FUZZ_CHECK(static_cast<float>(again.score) == user.Score);
  return 0;
}
