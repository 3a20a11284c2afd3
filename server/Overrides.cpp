/*
 * Keeps the operator's changes as text in the store's meta table and merges them over the settings
 * when the rules are loaded. The store functions check a value before writing it; loading parses
 * it again and falls back to the settings when a value is absent or unreadable. The same number
 * parsing serves the counts of refused scores, and question lists are validated before they get a
 * version number. The JSON functions only format records already read.
 */
#include "server/Overrides.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "server/QuestionList.h"

namespace server {
namespace {

// The whole text must be one number: "12" gives 12, while "12x", "", " 12" and a value beyond 64
// bits give nullopt, as a missing value does.
std::optional<int64_t> ToInt(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

constexpr int64_t kMinPeriodMs = 1000;
// A billion seconds in milliseconds, the inclusive upper bound StorePeriodLength checks.
constexpr int64_t kMaxPeriodMs = 1'000'000'000LL * 1000;

}  // namespace

LiveRules LiveRules::Load(Store& store, const Settings& settings) {
  LiveRules rules;
  rules.tournamentStartMs = ToInt(store.GetMeta("tournament.start")).value_or(settings.tournamentStartMs);
  rules.tournamentEndMs = settings.tournamentEndMs;
  // The key's presence decides here, not its number: "none" must remove an end that the settings
  // give, so value_or would be wrong. With no key at all the settings' end stays.
  if (const auto end = store.GetMeta("tournament.end")) rules.tournamentEndMs = ToInt(end);
  rules.periodMs = settings.periodMs;
  // A stored length under one second is passed over like an unreadable one, so the settings'
  // length stays in force.
  if (const auto period = ToInt(store.GetMeta("tournament.periodMs")); period && *period >= kMinPeriodMs)
    rules.periodMs = *period;
  if (const auto open = ToInt(store.GetMeta("ratingOpen")))
    rules.ratingOpen = *open != 0;
  else
    rules.ratingOpen = settings.ratingOpen;
  rules.versionOfApp = static_cast<int>(ToInt(store.GetMeta("versionOfApp")).value_or(settings.versionOfApp));
  return rules;
}

void StoreTournamentWindow(Store& store, int64_t startMs, std::optional<int64_t> endMs) {
  // Checked before either write, so a refused window leaves the stored one as it was. An end equal
  // to the start is refused too.
  if (endMs && *endMs <= startMs) throw std::invalid_argument("the tournament must end after it starts");
  store.SetMeta("tournament.start", std::to_string(startMs));
  // "none" reads back as no end.
  store.SetMeta("tournament.end", endMs ? std::to_string(*endMs) : std::string("none"));
}

void StorePeriodLength(Store& store, int64_t periodMs) {
  if (periodMs < kMinPeriodMs || periodMs > kMaxPeriodMs)
    throw std::invalid_argument("a rating period lasts from 1 second to 1000000000 seconds");
  store.SetMeta("tournament.periodMs", std::to_string(periodMs));
}

void StoreRatingOpen(Store& store, bool open) { store.SetMeta("ratingOpen", open ? "1" : "0"); }

void StoreVersionOfApp(Store& store, int version) {
  if (version < 0) throw std::invalid_argument("the app version cannot be negative");
  store.SetMeta("versionOfApp", std::to_string(version));
}

// Validation comes first and throws on a bad list, so such a list uses up no version. What is
// stored is the validator's result, not the caller's text. The first list gets version 1; after
// version 7 comes 8.
int PublishQuestionList(Store& store, const std::string& plainJson, int64_t nowMs) {
  QuestionRelease release;
  release.plainJson = ValidateQuestionList(plainJson);
  const auto latest = store.LatestQuestions();
  release.version = latest ? latest->version + 1 : 1;
  release.publishedAtMs = nowMs;
  store.PublishQuestions(release);
  return release.version;
}

namespace {
// Ties a reason's name to its counter through a member pointer, so that loading, storing and the
// JSON all walk one table. A new reason needs one more row; renaming one leaves its old count
// behind under the old meta key.
struct RefusalKey {
  const char* name;
  int64_t ScoreRefusals::*field;
};
constexpr RefusalKey kRefusalKeys[] = {{"implausible", &ScoreRefusals::implausible},
                                       {"checkValue", &ScoreRefusals::checkValue},
                                       {"closed", &ScoreRefusals::closed},
                                       {"other", &ScoreRefusals::other}};
}  // namespace

ScoreRefusals LoadRefusals(Store& store) {
  ScoreRefusals refusals;
  for (const auto& key : kRefusalKeys)
    refusals.*key.field = ToInt(store.GetMeta(std::string("refused.") + key.name)).value_or(0);
  return refusals;
}

void StoreRefusals(Store& store, const ScoreRefusals& refusals) { store.Commit(RefusalWrites(refusals)); }

// The writes carry totals, not increments, so applying the same batch twice changes nothing.
std::vector<StoreWrite> RefusalWrites(const ScoreRefusals& refusals) {
  std::vector<StoreWrite> writes;
  for (const auto& key : kRefusalKeys)
    writes.emplace_back(MetaWrite{std::string("refused.") + key.name, std::to_string(refusals.*key.field)});
  return writes;
}

nlohmann::json RefusalsJson(const ScoreRefusals& refusals) {
  auto object = nlohmann::json::object();
  for (const auto& key : kRefusalKeys) object[key.name] = refusals.*key.field;
  return object;
}

nlohmann::json ClaimsJson(const std::vector<WinnerRecord>& winners) {
  auto list = nlohmann::json::array();
  for (const auto& w : winners) {
    nlohmann::json item = {{"period", FormatUtcTime(w.period)},
                           {"guid", w.guid},
                           {"score", w.score},
                           {"decidedAt", FormatUtcTime(w.decidedAtMs)},
                           {"claimed", w.claim.has_value()}};
    // An unclaimed win has no contact keys at all, so a reader must look at "claimed" before using
    // them.
    if (w.claim) {
      item["name"] = w.claim->name;
      item["city"] = w.claim->city;
      item["number"] = w.claim->number;
      item["claimedAt"] = FormatUtcTime(w.claim->claimedAtMs);
    }
    list.push_back(std::move(item));
  }
  return list;
}

}  // namespace server
