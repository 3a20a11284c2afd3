#include "server/RatingService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/cipher/PayloadCipher.h"
#include "server/HubError.h"
#include "server/ServerLog.h"

namespace server {
namespace {

constexpr int64_t kMaxScore = std::numeric_limits<int32_t>::max();
constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxCityLength = 100;
constexpr std::size_t kMaxNumberLength = 32;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A score the game sends: a whole number from 0 up to the largest 32-bit int.
int64_t WholeScore(double score) {
    if (!std::isfinite(score) || score != std::floor(score)) throw HubError("The score must be a whole number.");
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
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string ClaimField(const std::string& value, const char* label, std::size_t maxLength) {
    std::string text = Trimmed(value);
    if (text.empty()) throw HubError(std::string("The winner form's ") + label + " is empty.");
    if (Utf8Length(text) > maxLength) throw HubError(std::string("The winner form's ") + label + " is too long.");
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f) throw HubError(std::string("The winner form's ") + label + " has control characters.");
    return text;
}

}  // namespace

RatingService::RatingService(Settings settings, std::unique_ptr<Store> store, std::shared_ptr<const Clock> clock)
    : settings_(std::move(settings)), store_(std::move(store)), clock_(std::move(clock)) {
    // A key the cipher refuses would only show up at the first score; say so at start instead.
    (void)game::EncryptString(settings_.payloadKey, "");

    const std::lock_guard lock(mutex_);
    rules_ = LiveRules::Load(*store_, settings_);
    for (auto& player : store_->LoadPlayers()) {
        index_.Set(player.id, player.score, player.scoredAtMs);
        const std::string guid = player.guid;
        players_.emplace(guid, std::move(player));
    }
    for (const auto& winner : store_->Winners())
        if (!winner.claim) ++unclaimedWins_[winner.guid];
    const int64_t now = clock_->NowMs();
    if (const auto period = store_->GetMeta("period")) {
        periodId_ = *period;
    } else {
        periodId_ = PeriodAt(now).id;
        store_->SetMeta("period", periodId_);
    }
    LoadQuestionsLocked();
    AdvanceLocked(now);
    store_->ChangedElsewhere();  // what we wrote ourselves is no news
}

// --- time and periods ---------------------------------------------------------------------

RatingService::PeriodInfo RatingService::PeriodAt(int64_t now) const {
    PeriodInfo info;
    const int64_t start = rules_.tournamentStartMs;
    if (now < start) {
        info.id = "before";
        info.endMs = start;
        return info;
    }
    if (rules_.tournamentEndMs && now >= *rules_.tournamentEndMs) {
        info.id = "after";
        info.ended = true;
        return info;
    }
    const int64_t k = FloorDiv(now - start, settings_.periodMs);
    const int64_t periodStart = start + k * settings_.periodMs;
    info.id = "p:" + std::to_string(periodStart);
    info.inTournament = true;
    info.endMs = periodStart + settings_.periodMs;
    if (rules_.tournamentEndMs) info.endMs = std::min(info.endMs, *rules_.tournamentEndMs);
    return info;
}

void RatingService::AdvanceLocked(int64_t now) {
    const PeriodInfo current = PeriodAt(now);
    if (current.id == periodId_) return;

    std::optional<WinnerRecord> winner;
    if (periodId_.rfind("p:", 0) == 0) {
        const auto first = index_.AtPlace(1);
        if (first && first->score > 0) {
            const auto it = std::find_if(players_.begin(), players_.end(),
                                         [&](const auto& p) { return p.second.id == first->playerId; });
            if (it != players_.end()) {
                winner = WinnerRecord{};
                winner->period = std::stoll(periodId_.substr(2));
                winner->playerId = first->playerId;
                winner->guid = it->second.guid;
                winner->score = first->score;
                winner->decidedAtMs = now;
            }
        }
    }
    store_->Rollover(current.id, winner, now);
    periodId_ = current.id;
    index_.Clear();
    for (auto& [guid, player] : players_) {
        player.score = 0;
        player.scoredAtMs = now;
        index_.Set(player.id, 0, now);
    }
    if (winner) {
        ++unclaimedWins_[winner->guid];
        ServerLog::Info("rating period ended; the winner scored " + std::to_string(winner->score));
    } else {
        ServerLog::Info("rating period changed to " + current.id + " with no winner");
    }
}

void RatingService::RefreshLocked() {
    if (!store_->ChangedElsewhere()) return;
    // The operator's command line wrote to the file: take its values.
    rules_ = LiveRules::Load(*store_, settings_);
    LoadQuestionsLocked();
}

void RatingService::LoadQuestionsLocked() {
    const auto latest = store_->LatestQuestions();
    if (!latest) {
        questionsVersion_ = 0;
        encryptedQuestions_.reset();
        return;
    }
    if (latest->version == questionsVersion_ && encryptedQuestions_) return;
    questionsVersion_ = latest->version;
    encryptedQuestions_ = game::EncryptString(settings_.payloadKey, latest->plainJson);
}

void RatingService::Tick() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    AdvanceLocked(clock_->NowMs());
}

// --- players ------------------------------------------------------------------------------

PlayerRecord& RatingService::Require(const std::string& guid) {
    const auto it = players_.find(guid);
    if (it == players_.end()) throw HubError("Unknown player.");
    return it->second;
}

int64_t RatingService::AdDayAt(int64_t now) const { return FloorDiv(now, settings_.adDayMs); }

// Brings the player's attempt clock and ad day up to `now`; changes only the copy in memory.
void RatingService::NormaliseLocked(PlayerRecord& p, int64_t now) const {
    const int max = settings_.maxAttempts;
    if (p.attempts < max) {
        if (now < p.attemptsStampMs) p.attemptsStampMs = now;  // the clock went back
        const int64_t gained = (now - p.attemptsStampMs) / settings_.attemptRefillMs;
        if (gained > 0) {
            p.attempts = static_cast<int>(std::min<int64_t>(max, p.attempts + gained));
            p.attemptsStampMs += gained * settings_.attemptRefillMs;
        }
    }
    const int64_t day = AdDayAt(now);
    if (day > p.adDay) {
        const int64_t granted = (day - p.adDay) * settings_.adAttemptsPerDay;
        p.adAttempts = static_cast<int>(std::min<int64_t>(settings_.maxAdAttempts, p.adAttempts + granted));
        p.adDay = day;
    }
}

void RatingService::SaveLocked(const PlayerRecord& player) {
    store_->UpdatePlayer(player);
    players_[player.guid] = player;
}

// Every hub method starts here: the operator's latest values, then the period on time.
#define ZUMI_RULES_PROLOGUE()              \
    const std::lock_guard lock(mutex_);    \
    RefreshLocked();                       \
    const int64_t now = clock_->NowMs();   \
    AdvanceLocked(now)

std::string RatingService::CheckUser(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    return players_.count(user.guid) ? "true" : "false";
}

void RatingService::Registration(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    if (players_.count(user.guid)) return;  // already registered: nothing changes
    PlayerRecord p;
    p.guid = user.guid;
    std::string name = user.name ? Trimmed(*user.name) : std::string();
    if (Utf8Length(name) > kMaxNameLength) throw HubError("The player's name is too long.");
    p.name = name.empty() ? "Player" : name;
    // The game registers a player the server has forgotten with the best score it kept.
    p.score = WholeScore(user.score);
    p.scoredAtMs = now;
    p.attempts = settings_.initialAttempts;
    p.attemptsStampMs = now;
    p.adAttempts = std::min(settings_.adAttemptsPerDay, settings_.maxAdAttempts);
    p.adDay = AdDayAt(now);
    p.createdAtMs = now;
    store_->InsertPlayer(p);
    index_.Set(p.id, p.score, p.scoredAtMs);
    players_.emplace(p.guid, std::move(p));
}

int32_t RatingService::GetRating(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    const auto place = index_.PlaceOf(Require(user.guid).id);
    return ClampToInt32(static_cast<int64_t>(place.value_or(0)));
}

float RatingService::CountUsers() {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    return static_cast<float>(index_.Size());
}

float RatingService::TOPScore() {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    const auto tenth = index_.AtPlace(10);
    return tenth ? static_cast<float>(tenth->score) : 0.0f;
}

std::vector<float> RatingService::GetTop10Scores() {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    std::vector<float> scores(10, 0.0f);
    const auto top = index_.Top(10);
    for (std::size_t i = 0; i < top.size(); ++i) scores[i] = static_cast<float>(top[i].score);
    return scores;
}

int32_t RatingService::GetScore(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    return ClampToInt32(Require(user.guid).score);
}

int32_t RatingService::GetAttemps(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    PlayerRecord p = Require(user.guid);
    NormaliseLocked(p, now);
    return p.attempts;
}

int32_t RatingService::GetTimeForAttempts(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    PlayerRecord p = Require(user.guid);
    NormaliseLocked(p, now);
    // With the attempts full the clock stands; an attempt used now comes back after a whole interval.
    if (p.attempts >= settings_.maxAttempts) return ClampToInt32(settings_.attemptRefillMs);
    return ClampToInt32(settings_.attemptRefillMs - (now - p.attemptsStampMs));
}

uint32_t RatingService::GetTime() {
    ZUMI_RULES_PROLOGUE();
    const PeriodInfo period = PeriodAt(now);
    if (period.ended) return 0;
    // Whole seconds, rounded up, so the game's countdown reaches zero once the period is over.
    const int64_t left = std::max<int64_t>(0, period.endMs - now);
    const int64_t seconds = (left + 999) / 1000;
    constexpr int64_t kMaxSeconds = std::numeric_limits<uint32_t>::max() / 1000;
    return static_cast<uint32_t>(std::min(seconds, kMaxSeconds) * 1000);
}

bool RatingService::CheckWinner(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    const auto it = unclaimedWins_.find(user.guid);
    return it != unclaimedWins_.end() && it->second > 0;
}

bool RatingService::GetAccess() {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    return rules_.ratingOpen;
}

bool RatingService::GetChampionshipStatus() {
    ZUMI_RULES_PROLOGUE();
    return now < rules_.tournamentStartMs;
}

int32_t RatingService::GetAdsAttemps(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    PlayerRecord p = Require(user.guid);
    NormaliseLocked(p, now);
    return p.adAttempts;
}

int32_t RatingService::GetMaxAddsAttempts() {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    return settings_.maxAdAttempts;
}

void RatingService::ReduceAdsAttempt(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    PlayerRecord p = Require(user.guid);
    NormaliseLocked(p, now);
    if (p.adAttempts <= 0) throw HubError("No video-reward attempts left today.");
    --p.adAttempts;
    ++p.adCredits;
    SaveLocked(p);
}

void RatingService::AugmentAttempt(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    PlayerRecord p = Require(user.guid);
    NormaliseLocked(p, now);
    // The attempt is the reward of a video: one started with "ReduceAdsAttempt", or, when that
    // call was lost on the way, one more ad attempt of today's.
    if (p.adCredits > 0) --p.adCredits;
    else if (p.adAttempts > 0) --p.adAttempts;
    else throw HubError("No watched video to turn into a play attempt.");
    if (p.attempts < settings_.maxAttempts) ++p.attempts;
    SaveLocked(p);
}

void RatingService::ReduceAttempt(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    PlayerRecord p = Require(user.guid);
    NormaliseLocked(p, now);
    if (p.attempts <= 0) throw HubError("No play attempts left.");
    if (p.attempts >= settings_.maxAttempts) p.attemptsStampMs = now;  // the refill clock starts
    --p.attempts;
    SaveLocked(p);
}

void RatingService::SetScore(const PlayerText& user, const std::string& encryptedScore) {
    ZUMI_RULES_PROLOGUE();
    if (!rules_.ratingOpen) throw HubError("The rating is closed.");
    PlayerRecord p = Require(user.guid);
    const int64_t score = WholeScore(user.score);
    std::string decrypted;
    try {
        decrypted = game::DecryptString(settings_.payloadKey, encryptedScore);
    } catch (const game::CipherError&) {
        throw HubError("The score does not match its check value.");
    }
    if (decrypted != std::to_string(score)) throw HubError("The score does not match its check value.");
    // The score is the period's running total: a lower one is an older copy and loses nothing.
    if (score <= p.score) return;
    p.score = score;
    p.scoredAtMs = now;
    SaveLocked(p);
    index_.Set(p.id, p.score, p.scoredAtMs);
}

void RatingService::CheckRating(const PlayerText& user) {
    ZUMI_RULES_PROLOGUE();
    (void)now;
    // The period is already brought up to date above; the record's score is not taken, since it
    // carries no check value.
    (void)Require(user.guid);
}

void RatingService::SetWinner(const WinnerText& winner) {
    ZUMI_RULES_PROLOGUE();
    const auto it = unclaimedWins_.find(winner.guid);
    if (it == unclaimedWins_.end() || it->second <= 0) throw HubError("There is no prize to claim for this player.");
    WinnerClaim claim;
    claim.name = ClaimField(winner.name, "Name", kMaxNameLength);
    claim.city = ClaimField(winner.city, "City", kMaxCityLength);
    claim.number = ClaimField(winner.number, "Number", kMaxNumberLength);
    claim.claimedAtMs = now;
    store_->ClaimWins(winner.guid, claim);
    unclaimedWins_.erase(it);
    ServerLog::Info("a winner's claim was stored");
}

#undef ZUMI_RULES_PROLOGUE

// --- web service and operator -------------------------------------------------------------

int RatingService::QuestionsVersion() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    return questionsVersion_;
}

std::optional<std::string> RatingService::EncryptedQuestions() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    return encryptedQuestions_;
}

int RatingService::VersionOfApp() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    return rules_.versionOfApp;
}

LiveRules RatingService::Rules() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    return rules_;
}

void RatingService::SetTournamentWindow(int64_t startMs, std::optional<int64_t> endMs) {
    const std::lock_guard lock(mutex_);
    StoreTournamentWindow(*store_, startMs, endMs);
    rules_ = LiveRules::Load(*store_, settings_);
    AdvanceLocked(clock_->NowMs());
}

void RatingService::SetRatingOpen(bool open) {
    const std::lock_guard lock(mutex_);
    StoreRatingOpen(*store_, open);
    rules_.ratingOpen = open;
}

void RatingService::SetVersionOfApp(int version) {
    const std::lock_guard lock(mutex_);
    StoreVersionOfApp(*store_, version);
    rules_.versionOfApp = version;
}

int RatingService::PublishQuestions(const std::string& plainJson) {
    const std::lock_guard lock(mutex_);
    const int version = PublishQuestionList(*store_, plainJson, clock_->NowMs());
    LoadQuestionsLocked();
    ServerLog::Info("question list version " + std::to_string(version) + " published");
    return version;
}

std::vector<WinnerRecord> RatingService::Winners() {
    const std::lock_guard lock(mutex_);
    return store_->Winners();
}

std::size_t RatingService::PlayerCount() {
    const std::lock_guard lock(mutex_);
    return players_.size();
}

}  // namespace server
