// The hub's methods of the rules. Reads share the lock and answer from memory; changes hold it
// alone only while they change the memory and queue their write.
#include "server/RatingService.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

#include "wire/PayloadCipher.h"
#include "server/HubError.h"
#include "server/ServerLog.h"

namespace server {
namespace {

constexpr int64_t kMaxScore = std::numeric_limits<int32_t>::max();
constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxCityLength = 100;
constexpr std::size_t kMaxNumberLength = 32;
// Open credits kept per player; beyond it the oldest go (a period ends long before).
constexpr std::size_t kMaxOpenCredits = 500;

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A score the game sends: a whole number from 0 up to the largest 32-bit int.
int64_t WholeScore(double score) {
  if (!std::isfinite(score) || score != std::floor(score))
    throw HubError("The score must be a whole number.");
  if (score < 0) throw HubError("The score cannot be negative.");
  if (score > static_cast<double>(kMaxScore)) throw HubError("The score is too large.");
  return static_cast<int64_t>(score);
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

std::size_t Utf8Length(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string ClaimField(const std::string& value, const char* label, std::size_t maxLength) {
  std::string text = Trimmed(value);
  if (text.empty()) throw HubError(std::string("The winner form's ") + label + " is empty.");
  if (Utf8Length(text) > maxLength)
    throw HubError(std::string("The winner form's ") + label + " is too long.");
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7f)
      throw HubError(std::string("The winner form's ") + label + " has control characters.");
  return text;
}

}  // namespace

template <class F>
auto RatingService::Read(F&& read) {
  const int64_t now = clock_->NowMs();
  KeepPeriod(now);
  const std::shared_lock lock(mutex_);
  return read(now);
}

template <class F>
void RatingService::Change(Written done, F&& change) {
  std::shared_ptr<std::promise<void>> written;
  if (!done) {
    written = std::make_shared<std::promise<void>>();
    done = [written](const std::exception_ptr& error) {
      if (error)
        written->set_exception(error);
      else
        written->set_value();
    };
  }
  const int64_t now = clock_->NowMs();
  {
    // While the disk refuses, nothing changes that could not be stored.
    if (!writer_->Healthy()) throw HubError("The rating cannot store changes right now.");
    const std::unique_lock lock(mutex_);
    AdvanceLocked(now);
    std::optional<StoreWrite> write = change(now);
    // Queued under the lock: the writes reach the disk in the order the memory changed.
    if (write)
      writer_->Queue(std::move(*write), std::move(done));
    else
      writer_->After(std::move(done));  // nothing new, but answered after what it saw
  }
  if (written) written->get_future().get();
}

std::string RatingService::CheckUser(const PlayerText& user) {
  CatchUp(user.guid);  // another server on the database may have written the player
  return Read([&](int64_t) { return players_.count(user.guid) ? "true" : "false"; });
}

void RatingService::Registration(const PlayerText& user, Written done) {
  CatchUp(user.guid);  // another server on the database may have written the player
  Change(std::move(done), [&](int64_t now) -> std::optional<StoreWrite> {
    if (players_.count(user.guid)) return std::nullopt;  // already registered: nothing changes
    PlayerRecord p;
    p.guid = user.guid;
    std::string name = user.name ? Trimmed(*user.name) : std::string();
    if (Utf8Length(name) > kMaxNameLength) throw HubError("The player's name is too long.");
    p.name = name.empty() ? "Player" : name;
    // The game registers a player the server has forgotten with the score it kept. Nothing
    // vouches for it, so it does not go on the rating: it becomes one credit, worth at most a
    // whole run, that the game's next checked "SetScore" can spend.
    const int64_t claimed = WholeScore(user.score);
    p.score = 0;
    if (claimed > 0) p.credits.push_back(RunCredit{now, claimed});
    p.scoredAtMs = now;
    p.attempts = settings_.initialAttempts;
    p.attemptsStampMs = now;
    p.adAttempts = std::min(settings_.adAttemptsPerDay, settings_.maxAdAttempts);
    p.adDay = AdDayAt(now);
    p.createdAtMs = now;
    p.id = NextPlayerIdLocked();
    index_.Set(p.id, p.score, p.scoredAtMs);
    const auto placed = players_.emplace(p.guid, Player{p, periodSerial_}).first;
    byId_.emplace(p.id, &placed->second);
    return PlayerWrite{std::move(p), true};
  });
}

int32_t RatingService::GetRating(const PlayerText& user) {
  CatchUp(user.guid);  // another server on the database may have written the player
  return Read([&](int64_t) {
    const auto place = index_.PlaceOf(Require(user.guid).record.id);
    return ClampToInt32(static_cast<int64_t>(place.value_or(0)));
  });
}

float RatingService::CountUsers() {
  return Read([&](int64_t) { return static_cast<float>(index_.Size()); });
}

float RatingService::TOPScore() {
  return Read([&](int64_t) {
    const auto tenth = index_.AtPlace(10);
    return tenth ? static_cast<float>(tenth->score) : 0.0f;
  });
}

std::vector<float> RatingService::GetTop10Scores() {
  return Read([&](int64_t) {
    std::vector<float> scores(10, 0.0f);
    const auto top = index_.Top(10);
    for (std::size_t i = 0; i < top.size(); ++i) scores[i] = static_cast<float>(top[i].score);
    return scores;
  });
}

int32_t RatingService::GetScore(const PlayerText& user) {
  CatchUp(user.guid);  // another server on the database may have written the player
  return Read([&](int64_t) { return ClampToInt32(ScoreOf(Require(user.guid))); });
}

namespace {
// The part of a record the attempt clocks change, copied without the strings and credits.
PlayerRecord Clocks(const PlayerRecord& p) {
  PlayerRecord c;
  c.attempts = p.attempts;
  c.attemptsStampMs = p.attemptsStampMs;
  c.adAttempts = p.adAttempts;
  c.adDay = p.adDay;
  return c;
}
}  // namespace

template <class F>
auto RatingService::ReadAttempts(const PlayerText& user, F&& read) {
  CatchUp(user.guid);  // another server on the database may have written the player
  return Read([&](int64_t now) {
    PlayerRecord p = Clocks(Require(user.guid).record);
    NormaliseLocked(p, now);
    return read(p, now);
  });
}

template <class F>
void RatingService::ChangePlayer(const PlayerText& user, Written done, F&& change) {
  CatchUp(user.guid);  // another server on the database may have written the player
  Change(std::move(done), [&](int64_t now) -> std::optional<StoreWrite> {
    PlayerRecord p = CurrentRecordLocked(Require(user.guid));
    NormaliseLocked(p, now);
    change(p, now);
    return SaveLocked(p);
  });
}

int32_t RatingService::GetAttemps(const PlayerText& user) {
  return ReadAttempts(user, [](const PlayerRecord& p, int64_t) { return p.attempts; });
}

int32_t RatingService::GetTimeForAttempts(const PlayerText& user) {
  return ReadAttempts(user, [&](const PlayerRecord& p, int64_t now) {
    // With the attempts full the clock stands; an attempt used now comes back after a whole interval.
    if (p.attempts >= settings_.maxAttempts) return ClampToInt32(settings_.attemptRefillMs);
    return ClampToInt32(settings_.attemptRefillMs - (now - p.attemptsStampMs));
  });
}

uint32_t RatingService::GetTime() {
  return Read([&](int64_t now) {
    // The span of the running period; after the tournament's end it never ends.
    const int64_t end = periodUntilMs_.load();
    if (end == std::numeric_limits<int64_t>::max()) return uint32_t{0};
    // Whole seconds, rounded up, so the game's countdown reaches zero once the period is over.
    const int64_t left = std::max<int64_t>(0, end - now);
    const int64_t seconds = (left + 999) / 1000;
    constexpr int64_t kMaxSeconds = std::numeric_limits<uint32_t>::max() / 1000;
    return static_cast<uint32_t>(std::min(seconds, kMaxSeconds) * 1000);
  });
}

bool RatingService::CheckWinner(const PlayerText& user) {
  RecountWins(user.guid);  // a claim may have gone through another server on the database
  return Read([&](int64_t) {
    const auto it = unclaimedWins_.find(user.guid);
    return it != unclaimedWins_.end() && it->second > 0;
  });
}

bool RatingService::GetAccess() {
  return Read([&](int64_t) { return rules_.ratingOpen; });
}

bool RatingService::GetChampionshipStatus() {
  return Read([&](int64_t now) { return now < rules_.tournamentStartMs; });
}

int32_t RatingService::GetAdsAttemps(const PlayerText& user) {
  return ReadAttempts(user, [](const PlayerRecord& p, int64_t) { return p.adAttempts; });
}

int32_t RatingService::GetMaxAddsAttempts() {
  return Read([&](int64_t) { return settings_.maxAdAttempts; });
}

void RatingService::ReduceAdsAttempt(const PlayerText& user, Written done) {
  ChangePlayer(user, std::move(done), [&](PlayerRecord& p, int64_t) {
    if (p.adAttempts <= 0) throw HubError("No video-reward attempts left today.");
    --p.adAttempts;
    ++p.adCredits;
  });
}

void RatingService::AugmentAttempt(const PlayerText& user, Written done) {
  ChangePlayer(user, std::move(done), [&](PlayerRecord& p, int64_t) {
    // The attempt is the reward of a video: one started with "ReduceAdsAttempt", or, when that
    // call was lost on the way, one more ad attempt of today's.
    if (p.adCredits > 0)
      --p.adCredits;
    else if (p.adAttempts > 0)
      --p.adAttempts;
    else
      throw HubError("No watched video to turn into a play attempt.");
    if (p.attempts < settings_.maxAttempts) ++p.attempts;
  });
}

void RatingService::ReduceAttempt(const PlayerText& user, Written done) {
  ChangePlayer(user, std::move(done), [&](PlayerRecord& p, int64_t now) {
    if (p.attempts <= 0) throw HubError("No play attempts left.");
    if (p.attempts >= settings_.maxAttempts) p.attemptsStampMs = now;  // the refill clock starts
    --p.attempts;
    // The run starts now: its points may come with this or any later "SetScore".
    p.credits.push_back(RunCredit{now, std::nullopt});
    if (p.credits.size() > kMaxOpenCredits) p.credits.erase(p.credits.begin());
  });
}

void RatingService::SetScore(const PlayerText& user, const std::string& encryptedScore, Written done) {
  CatchUp(user.guid);  // another server on the database may have written the player
  // Checked before the lock: the cipher needs none.
  std::optional<std::string> decrypted;
  try {
    decrypted = wire::DecryptString(settings_.payloadKey, encryptedScore);
  } catch (const wire::CipherError&) {}
  Change(std::move(done), [&](int64_t now) -> std::optional<StoreWrite> {
    // Every refusal is counted by why, for the operator.
    auto refuse = [this](int64_t& counter, const char* why) {
      ++counter;
      refusalsChanged_ = true;
      throw HubError(why);
    };
    if (!rules_.ratingOpen) refuse(refusals_.closed, "The rating is closed.");
    int64_t score = 0;
    PlayerRecord p;
    try {
      p = CurrentRecordLocked(Require(user.guid));
      score = WholeScore(user.score);
    } catch (const HubError&) {
      ++refusals_.other;
      refusalsChanged_ = true;
      throw;
    }
    if (!decrypted || *decrypted != std::to_string(score))
      refuse(refusals_.checkValue, "The score does not match its check value.");
    // The score is the period's running total: a lower one is an older copy and loses nothing.
    if (score <= p.score) return std::nullopt;
    if (settings_.plausibilityEnabled) {
      // Only runs started since the last rise can raise the total, and by no more than they
      // can have scored; the rise spends them all.
      const int64_t allowed = plausibility_.Allowance(p.credits, now, QuestionsPerRunLocked());
      if (p.credits.empty() || score - p.score > allowed)
        refuse(refusals_.implausible, "The score is more than the runs started can have scored.");
    }
    p.credits.clear();
    p.score = score;
    p.scoredAtMs = now;
    index_.Set(p.id, p.score, p.scoredAtMs);
    return SaveLocked(p);
  });
}

void RatingService::CheckRating(const PlayerText& user) {
  CatchUp(user.guid);  // another server on the database may have written the player
  // The period is brought up to date on the way in; the record's score is not taken, since it
  // carries no check value.
  Read([&](int64_t) { return &Require(user.guid); });
}

void RatingService::SetWinner(const WinnerText& winner, Written done) {
  RecountWins(winner.guid);  // a claim may have gone through another server on the database
  Change(std::move(done), [&](int64_t now) -> std::optional<StoreWrite> {
    const auto it = unclaimedWins_.find(winner.guid);
    if (it == unclaimedWins_.end() || it->second <= 0)
      throw HubError("There is no prize to claim for this player.");
    WinnerClaim claim;
    claim.name = ClaimField(winner.name, "Name", kMaxNameLength);
    claim.city = ClaimField(winner.city, "City", kMaxCityLength);
    claim.number = ClaimField(winner.number, "Number", kMaxNumberLength);
    claim.claimedAtMs = now;
    unclaimedWins_.erase(it);
    ServerLog::Info("a winner's claim was stored");
    return ClaimWrite{winner.guid, std::move(claim)};
  });
}

}  // namespace server
