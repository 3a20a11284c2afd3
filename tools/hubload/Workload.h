#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hubload {

// The hub methods the tool calls. The first six make up the measured mix; the last two only
// set the players up.
enum class Method {
  GetRating,
  GetAttemps,
  CountUsers,
  TOPScore,
  GetTop10Scores,
  SetScore,
  Registration,
  GetScore
};
inline constexpr std::size_t kMixMethods = 6;
inline constexpr std::size_t kMethods = 8;

std::string_view MethodName(Method method);

// Weights of the measured methods.
class Mix {
 public:
  // The default: what a game's menu and run ends ask most.
  Mix();
  // "GetRating=3,SetScore=1": listed methods get their weights, the others none.
  static Mix Parse(std::string_view text);

  int Weight(Method method) const { return weights_[static_cast<std::size_t>(method)]; }
  bool Uses(Method method) const { return Weight(method) > 0; }
  Method Pick(std::mt19937_64& random) const;
  std::string ToString() const;

 private:
  std::array<int, kMixMethods> weights_{};
};

// A player of the load: a game-like 36-character identifier made of the run's tag and the index.
std::string PlayerGuid(uint32_t tag, int64_t index);
// The player record's JSON text as the game sends it (U).
std::string PlayerRecordText(const std::string& guid, int64_t score);

// The arguments of one invocation. `score` is the player's running total for SetScore (its
// check value E is the score's decimal text under the payload key).
nlohmann::json Arguments(Method method, const std::string& guid, int64_t score, std::string_view payloadKey);

// What a completion says about its invocation.
enum class Outcome { Ok, Error, Malformed };
struct Judgement {
  Outcome outcome = Outcome::Ok;
  std::string problem;  // the hub's error text, or why the completion is not well-formed
};

// Checks one completion message (type 3) of `method` against its result type and the values
// the game relies on. `minPlayers` is how many players the server holds at least.
Judgement Judge(Method method, const nlohmann::json& completion, int64_t minPlayers);

}  // namespace hubload
