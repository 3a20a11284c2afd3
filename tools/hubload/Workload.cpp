/*
 * Provides the steps of one invocation: choosing a method by weight, building its arguments and
 * judging the completion that comes back. Mix holds the weights and picks from them, Arguments
 * builds the JSON array to send, and Judge sorts the answer into ok, error or malformed. The
 * numeric value of Method ties the parts together, as it indexes both the name table and the
 * weights. Apart from the random generator handed to Pick, nothing here keeps state between calls.
 */
#include "tools/hubload/Workload.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "tools/hubload/LoopbackTarget.h"
#include "wire/PayloadCipher.h"
#include "wire/PlayerRecord.h"

namespace hubload {
namespace {

using nlohmann::json;

// Must stay in the order of Method, with the measured methods first. Mix::Parse searches only the
// first kMixMethods entries, which is why "Registration=1" is refused in a mix.
constexpr std::array<std::string_view, kMethods> kNames = {"GetRating",    "GetAttemps",     "CountUsers",
                                                           "TOPScore",     "GetTop10Scores", "SetScore",
                                                           "Registration", "GetScore"};

// Accepts a whole number however JSON spells it: 3 and 3.0 pass, 3.5 and "3" do not. `high` must
// not be negative, because it is cast to unsigned below.
bool IsWholeNumber(const json& value, int64_t low, int64_t high) {
  if (value.is_number_integer()) {
    // Unsigned values are compared as unsigned, since 18446744073709551615 read as int64_t would
    // turn into -1. Testing low <= 0 first keeps a negative bound from being cast to a huge one.
    if (value.is_number_unsigned()) {
      const uint64_t v = value.get<uint64_t>();
      return v <= static_cast<uint64_t>(high) && (low <= 0 || v >= static_cast<uint64_t>(low));
    }
    const int64_t v = value.get<int64_t>();
    return v >= low && v <= high;
  }
  if (!value.is_number_float()) return false;
  const double v = value.get<double>();
  return std::isfinite(v) && std::floor(v) == v && v >= static_cast<double>(low) &&
         v <= static_cast<double>(high);
}

Judgement Bad(std::string why) { return {Outcome::Malformed, std::move(why)}; }

}  // namespace

std::string_view MethodName(Method method) { return kNames[static_cast<std::size_t>(method)]; }

// In the order of Method. The weights add up to 100, so each reads as a percentage.
Mix::Mix() : weights_{30, 20, 10, 10, 10, 20} {}

Mix Mix::Parse(std::string_view text) {
  Mix mix;
  // The constructor has filled in the default weights; without this, methods not listed would keep
  // them.
  mix.weights_.fill(0);
  std::size_t start = 0;
  // With <=, an empty text or a trailing comma still yields an empty item, which is refused for
  // lacking '='. For "GetRating=3,SetScore=1" (22 characters) the items end at 11 and 22; `start`
  // then becomes 23 and the loop stops.
  while (start <= text.size()) {
    const auto end = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, end - start);
    const auto equals = item.find('=');
    if (equals == std::string_view::npos)
      throw OptionError("--mix wants METHOD=WEIGHT items separated by commas; got '" + std::string(item) +
                        "'");
    const std::string_view name = item.substr(0, equals);
    const std::string weightText(item.substr(equals + 1));
    std::size_t i = 0;
    while (i < kMixMethods && kNames[i] != name) ++i;
    if (i == kMixMethods)
      throw OptionError(
          "--mix: '" + std::string(name) +
          "' is not one of GetRating, GetAttemps, CountUsers, TOPScore, GetTop10Scores, SetScore");
    // Six digits at most keep std::stoi in range, and also the sum in Pick: 6 × 999999 = 5999994
    // fits an int.
    if (weightText.empty() || weightText.size() > 6 ||
        !std::all_of(weightText.begin(), weightText.end(), [](unsigned char c) { return std::isdigit(c); }))
      throw OptionError("--mix: the weight of " + std::string(name) + " must be a whole number");
    // A method listed twice keeps its last weight.
    mix.weights_[i] = std::stoi(weightText);
    start = end + 1;
  }
  // Pick divides by the sum of the weights, so a mix of zeros must not get out.
  if (std::all_of(mix.weights_.begin(), mix.weights_.end(), [](int w) { return w == 0; }))
    throw OptionError("--mix: give at least one method a weight above zero");
  return mix;
}

// Draws a ticket below the total and walks the weights until it falls inside one. With the default
// mix, ticket 35 is past GetRating's 30, leaving 5, which is below GetAttemps' 20. A weight of 0
// is never picked, and equally seeded generators give the same sequence.
Method Mix::Pick(std::mt19937_64& random) const {
  int total = 0;
  for (const int w : weights_) total += w;
  int ticket = static_cast<int>(random() % static_cast<uint64_t>(total));
  for (std::size_t i = 0; i < kMixMethods; ++i) {
    if (ticket < weights_[i]) return static_cast<Method>(i);
    ticket -= weights_[i];
  }
  return Method::GetRating;  // not reached
}

// Writes the form Parse reads. Zero weights can be left out because Parse sets unlisted methods to
// zero.
std::string Mix::ToString() const {
  std::string text;
  for (std::size_t i = 0; i < kMixMethods; ++i) {
    if (weights_[i] == 0) continue;
    if (!text.empty()) text += ',';
    text += std::string(kNames[i]) + "=" + std::to_string(weights_[i]);
  }
  return text;
}

// Tag 0x1a2b and index 255 give "00001a2b-0000-4000-8000-0000000000ff". The mask keeps the index
// within 12 hex digits, so the text stays at 36 characters and fits the buffer. Players of one run
// differ only in the last group.
std::string PlayerGuid(uint32_t tag, int64_t index) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012llx", tag,
                static_cast<unsigned long long>(index) & 0xffffffffffffULL);
  return text;
}

// A float holds every whole number exactly up to 16777216; larger scores may be rounded in the
// record.
std::string PlayerRecordText(const std::string& guid, int64_t score) {
  // The record as the game writes it, its score a single-precision number.
  return wire::PlayerRecordJson({guid, "Load", static_cast<float>(score), std::nullopt, std::nullopt});
}

// Only SetScore uses `payloadKey`, so a mix without it can run with none. The switch has no
// default, which lets compilers warn when a new Method is not handled.
json Arguments(Method method, const std::string& guid, int64_t score, std::string_view payloadKey) {
  switch (method) {
    case Method::CountUsers:
    case Method::TOPScore:
    case Method::GetTop10Scores:
      return json::array();
    case Method::SetScore:
      return json::array(
          {PlayerRecordText(guid, score), wire::EncryptString(payloadKey, std::to_string(score))});
    case Method::GetRating:
    case Method::GetAttemps:
    case Method::Registration:
    case Method::GetScore:
      return json::array({PlayerRecordText(guid, score)});
  }
  return json::array();
}

// Looks at the error first and checks the result only when there is none. A default Judgement
// means ok.
Judgement Judge(Method method, const json& completion, int64_t minPlayers) {
  const auto error = completion.find("error");
  const auto result = completion.find("result");
  const bool hasError = error != completion.end() && !error->is_null();
  // The mere presence of "result" counts here, so even a null result beside an error is malformed.
  if (hasError && result != completion.end()) return Bad("a completion with both a result and an error");
  if (hasError) {
    if (!error->is_string()) return Bad("an error that is not text");
    // An empty error text does not count as an error and goes on to the result checks. No result
    // can be present at that point, so SetScore passes while GetRating is malformed.
    if (!error->get_ref<const std::string&>().empty())
      return {Outcome::Error, MethodName(method).data() + std::string(": ") + error->get<std::string>()};
  }
  const bool hasResult = result != completion.end() && !result->is_null();
  const std::string name(MethodName(method));
  constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
  switch (method) {
    case Method::SetScore:
    case Method::Registration:
      return {};  // void: absent, null or (ignored) anything
    case Method::GetRating:
      if (!hasResult || !IsWholeNumber(*result, 1, kInt32Max))
        return Bad(name + ": not a place of 1 or more");
      return {};
    case Method::GetAttemps:
    case Method::GetScore:
      if (!hasResult || !IsWholeNumber(*result, 0, kInt32Max))
        return Bad(name + ": not a 32-bit whole number of 0 or more");
      return {};
    case Method::CountUsers:
      // Only a lower bound, as the server may hold players from elsewhere too. Comparing as double
      // also admits a count written as 12.0.
      if (!hasResult || !result->is_number() || result->get<double>() < static_cast<double>(minPlayers))
        return Bad(name + ": not a number of at least " + std::to_string(minPlayers));
      return {};
    case Method::TOPScore:
      if (!hasResult || !result->is_number() || result->get<double>() < 0)
        return Bad(name + ": not a score of 0 or more");
      return {};
    case Method::GetTop10Scores: {
      if (!hasResult || !result->is_array() || result->size() < 10)
        return Bad(name + ": not an array of at least 10 scores");
      // Infinity lets any first score pass. Ties are allowed: 50, 50, 40 is in order, 40, 50 is
      // not.
      double previous = std::numeric_limits<double>::infinity();
      for (const auto& score : *result) {
        if (!score.is_number()) return Bad(name + ": a score that is not a number");
        const double value = score.get<double>();
        if (value > previous) return Bad(name + ": scores not in falling order");
        previous = value;
      }
      return {};
    }
  }
  return Bad("unknown method");
}

}  // namespace hubload
