// The winner's claim as the hub reads it ("SetWinner"), then taken by the rules for a player who
// has won: either refused with a message for the player or stored, never anything else. A form
// read back is written again as the game writes it (wire::WinnerJson) and read once
// more: the second reading must give the same form.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "MemoryStore.h"
#include "server/HubError.h"
#include "server/PlayerText.h"
#include "server/RatingService.h"
#include "server/ServerLog.h"
#include "wire/PlayerRecord.h"

namespace {

constexpr int64_t kStartMs = 1736110800000;

server::Settings MakeSettings() {
  server::Settings s;
  s.payloadKey = "0123456789abcdef0123456789abcdef";
  s.tournamentStartMs = kStartMs;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  server::ServerLog::SetQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const nlohmann::json argument = std::string(reinterpret_cast<const char*>(data), size);
  server::WinnerText winner;
  try {
    winner = server::ParseWinnerText(argument);
  } catch (const server::HubError&) {
    return 0;
  }
  const server::WinnerText again = server::ParseWinnerText(
      nlohmann::json(wire::WinnerJson(winner.guid, winner.name, winner.city, winner.number)));
  ZUMI_FUZZ_CHECK(again.guid == winner.guid && again.name == winner.name && again.city == winner.city &&
                  again.number == winner.number);

  // The form's owner won the first period.
  static const server::Settings settings = MakeSettings();
  auto store = std::make_unique<fuzzing::MemoryStore>();
  server::PlayerRecord player;
  player.guid = winner.guid;
  player.createdAtMs = kStartMs;
  store->InsertPlayer(player);
  server::WinnerRecord win;
  win.period = 1;
  win.playerId = player.id;
  win.guid = winner.guid;
  win.score = 100;
  win.decidedAtMs = kStartMs + settings.periodMs;
  store->Rollover("p:" + std::to_string(kStartMs + settings.periodMs), win, win.decidedAtMs, std::nullopt,
                  win.decidedAtMs);
  server::RatingService rating(settings, std::move(store),
                               std::make_shared<server::ManualClock>(kStartMs + settings.periodMs + 1000));
  server::PlayerText owner;
  owner.guid = winner.guid;
  ZUMI_FUZZ_CHECK(rating.CheckWinner(owner));
  try {
    rating.SetWinner(winner);
  } catch (const server::HubError&) {
    ZUMI_FUZZ_CHECK(rating.CheckWinner(owner));  // a refused form leaves the prize to claim
    return 0;
  }
  ZUMI_FUZZ_CHECK(!rating.CheckWinner(owner));
  const auto winners = rating.Winners();
  ZUMI_FUZZ_CHECK(winners.size() == 1 && winners[0].claim.has_value());
  ZUMI_FUZZ_CHECK(!winners[0].claim->name.empty() && !winners[0].claim->city.empty() &&
                  !winners[0].claim->number.empty());
  return 0;
}
