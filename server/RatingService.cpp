#include "server/RatingService.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

#include "wire/PayloadCipher.h"
#include "server/HubError.h"
#include "server/QuestionList.h"
#include "server/ServerLog.h"

namespace server {
namespace {

constexpr int64_t kMaxScore = std::numeric_limits<int32_t>::max();
constexpr std::size_t kMaxNameLength = 100;
constexpr std::size_t kMaxCityLength = 100;
constexpr std::size_t kMaxNumberLength = 32;
// Open credits kept per player; beyond it the oldest go (a period ends long before).
constexpr std::size_t kMaxOpenCredits = 500;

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
    : settings_(std::move(settings)), store_(std::move(store)), clock_(std::move(clock)), plausibility_(settings_) {
    // A key the game cannot share would only show up at the first score; say so at start instead.
    CheckPayloadKey(settings_.payloadKey);

    const std::lock_guard lock(mutex_);
    rules_ = LiveRules::Load(*store_, settings_);
    std::vector<PlayerRecord> loaded = store_->LoadPlayers();
    std::vector<RankIndex::Loaded> ranked;
    ranked.reserve(loaded.size());
    for (const auto& player : loaded) ranked.push_back({player.id, player.score, player.scoredAtMs});
    // The index and the players' maps are independent: a million players start in half the time
    // when they are built side by side.
    auto indexed = std::async(std::launch::async, [this, &ranked] { index_.Load(std::move(ranked)); });
    players_.reserve(loaded.size());
    byId_.reserve(loaded.size());
    for (auto& player : loaded) {
        std::string guid = player.guid;
        const int64_t id = player.id;
        const auto placed = players_.emplace(std::move(guid), std::move(player)).first;
        byId_.emplace(id, &placed->second);
    }
    indexed.get();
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
    refusals_ = LoadRefusals(*store_);
    AdvanceLocked(now);
    store_->ChangedElsewhere();  // what we wrote ourselves is no news
}

// --- time and periods ---------------------------------------------------------------------

RatingService::PeriodInfo RatingService::PeriodAt(int64_t now) const { return PeriodUnder(rules_, now); }

RatingService::PeriodInfo RatingService::PeriodUnder(const LiveRules& rules, int64_t now) {
    PeriodInfo info;
    const int64_t start = rules.tournamentStartMs;
    if (now < start) {
        info.id = "before";
        info.endMs = start;
        return info;
    }
    if (rules.tournamentEndMs && now >= *rules.tournamentEndMs) {
        info.id = "after";
        info.ended = true;
        return info;
    }
    const int64_t k = FloorDiv(now - start, rules.periodMs);
    const int64_t periodStart = start + k * rules.periodMs;
    info.id = "p:" + std::to_string(periodStart);
    info.inTournament = true;
    info.endMs = periodStart + rules.periodMs;
    if (rules.tournamentEndMs) info.endMs = std::min(info.endMs, *rules.tournamentEndMs);
    return info;
}

RatingService::PeriodNow RatingService::NowOf(const PeriodInfo& info, int64_t now) {
    PeriodNow p;
    p.nowMs = now;
    if (info.id == "before") {
        p.state = PeriodNow::State::Before;
        p.endMs = info.endMs;
    } else if (info.ended) {
        p.state = PeriodNow::State::After;
    } else {
        p.state = PeriodNow::State::Running;
        p.startMs = std::stoll(info.id.substr(2));
        p.endMs = info.endMs;
    }
    p.leftMs = p.state == PeriodNow::State::After ? 0 : std::max<int64_t>(0, p.endMs - now);
    return p;
}

void RatingService::AdvanceLocked(int64_t now) {
    const PeriodInfo current = PeriodAt(now);
    if (current.id == periodId_) {
        // Its end as planned now; a later change of the rules may cut it, and then this is what
        // it was meant to be.
        plannedEndMs_ = current.endMs;
        return;
    }

    std::optional<WinnerRecord> winner;
    std::optional<PeriodRecord> finished;
    if (periodId_.rfind("p:", 0) == 0) {
        finished = FinishedPeriodLocked(std::stoll(periodId_.substr(2)), now);
        if (const PeriodPlace* first = finished->Winner()) {
            winner = WinnerRecord{};
            winner->period = finished->startMs;
            winner->playerId = first->playerId;
            winner->guid = first->guid;
            winner->score = first->score;
            winner->decidedAtMs = now;
        }
    }
    // Runs that may still be going on bring their points into the new period; older credits go.
    // Each player's newest run is one of them whatever its age: a phone asleep or in the
    // background holds its run, which counts in the period it ends (the store keeps it too).
    const int64_t keepCreditsSince = now - plausibility_.LongestRunMs(QuestionsPerRunLocked());
    try {
        store_->Rollover(current.id, winner, now, finished, keepCreditsSince);
    } catch (const PeriodEndedElsewhere&) {
        return TakePeriodEndedElsewhereLocked(current);
    }
    periodId_ = current.id;
    plannedEndMs_ = current.endMs;
    index_.Clear();
    for (auto& [guid, player] : players_) {
        player.score = 0;
        player.scoredAtMs = now;
        int64_t newest = keepCreditsSince;
        for (const RunCredit& c : player.credits) newest = std::max(newest, c.startedAtMs);
        const int64_t keepSince = std::min(keepCreditsSince, newest);
        std::erase_if(player.credits, [&](const RunCredit& c) { return c.startedAtMs < keepSince; });
        index_.Set(player.id, 0, now);
    }
    if (winner) {
        ++unclaimedWins_[winner->guid];
        ServerLog::Info("rating period ended; the winner scored " + std::to_string(winner->score));
    } else {
        ServerLog::Info("rating period changed to " + current.id + " with no winner");
    }
}

PeriodRecord RatingService::FinishedPeriodLocked(int64_t startMs, int64_t now) const {
    PeriodRecord record;
    record.startMs = startMs;
    // Its planned end, unless the operator cut it short (a new start, end or length) or it is
    // ending late because the server was down at the time. The plan is the one of the rules it
    // ran under, not of the rules that end it.
    int64_t plannedEnd = startMs + rules_.periodMs;
    if (rules_.tournamentEndMs) plannedEnd = std::min(plannedEnd, *rules_.tournamentEndMs);
    if (plannedEndMs_) plannedEnd = *plannedEndMs_;
    record.endMs = std::max(startMs, std::min(now, plannedEnd));
    record.players = static_cast<int64_t>(players_.size());
    // Ten look-ups, however many players: the console asks for this every few seconds.
    const auto top = index_.Top(10);
    for (std::size_t i = 0; i < top.size(); ++i) {
        if (top[i].score <= 0) continue;  // a player who never scored has no place to keep
        const auto found = byId_.find(top[i].playerId);
        if (found == byId_.end()) continue;
        const PlayerRecord* player = found->second;
        record.top.push_back(PeriodPlace{static_cast<int>(i + 1), player->id, player->guid, player->name, top[i].score});
    }
    return record;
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
        questionsInList_ = 0;
        encryptedQuestions_.reset();
        return;
    }
    if (latest->version == questionsVersion_ && encryptedQuestions_) return;
    questionsVersion_ = latest->version;
    encryptedQuestions_ = wire::EncryptString(settings_.payloadKey, latest->plainJson);
    std::size_t count = 0;
    try {
        ValidateQuestionList(latest->plainJson, &count);
    } catch (const QuestionListError&) {
        count = 0;  // published lists were checked; an older file's list only counts as none
    }
    questionsInList_ = static_cast<int>(std::min<std::size_t>(count, 100000));
}

// A run has at most as many questions as the bank it plays: the game's built-in one or the list
// published here.
int RatingService::QuestionsPerRunLocked() const { return std::max(settings_.questionsPerRun, questionsInList_); }

void RatingService::SaveRefusalsLocked() {
    if (!refusalsChanged_) return;
    StoreRefusals(*store_, refusals_);
    refusalsChanged_ = false;
}

void RatingService::Tick() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    AdvanceLocked(clock_->NowMs());
    SaveRefusalsLocked();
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
    // The game registers a player the server has forgotten with the score it kept. Nothing vouches
    // for it, so it does not go on the rating: it becomes one credit, worth at most a whole run,
    // that the game's next checked "SetScore" can spend.
    const int64_t claimed = WholeScore(user.score);
    p.score = 0;
    if (claimed > 0) p.credits.push_back(RunCredit{now, claimed});
    p.scoredAtMs = now;
    p.attempts = settings_.initialAttempts;
    p.attemptsStampMs = now;
    p.adAttempts = std::min(settings_.adAttemptsPerDay, settings_.maxAdAttempts);
    p.adDay = AdDayAt(now);
    p.createdAtMs = now;
    store_->InsertPlayer(p);
    index_.Set(p.id, p.score, p.scoredAtMs);
    const int64_t id = p.id;
    const auto placed = players_.emplace(p.guid, std::move(p)).first;
    byId_.emplace(id, &placed->second);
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
    // The run starts now: its points may come with this or any later "SetScore".
    p.credits.push_back(RunCredit{now, std::nullopt});
    if (p.credits.size() > kMaxOpenCredits) p.credits.erase(p.credits.begin());
    SaveLocked(p);
}

void RatingService::SetScore(const PlayerText& user, const std::string& encryptedScore) {
    ZUMI_RULES_PROLOGUE();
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
        p = Require(user.guid);
        score = WholeScore(user.score);
    } catch (const HubError&) {
        ++refusals_.other;
        refusalsChanged_ = true;
        throw;
    }
    std::string decrypted;
    try {
        decrypted = wire::DecryptString(settings_.payloadKey, encryptedScore);
    } catch (const wire::CipherError&) {
        refuse(refusals_.checkValue, "The score does not match its check value.");
    }
    if (decrypted != std::to_string(score)) refuse(refusals_.checkValue, "The score does not match its check value.");
    // The score is the period's running total: a lower one is an older copy and loses nothing.
    if (score <= p.score) return;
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
    SetTournament(TournamentChange{startMs, endMs, std::nullopt});
}

LiveRules RatingService::RulesAfter(const TournamentChange& change) const {
    LiveRules after = rules_;
    after.tournamentStartMs = change.startMs;
    after.tournamentEndMs = change.endMs;
    if (change.periodMs) after.periodMs = *change.periodMs;
    return after;
}

RatingService::TournamentPreview RatingService::PreviewTournament(const TournamentChange& change) {
    if (change.endMs && *change.endMs <= change.startMs)
        throw std::invalid_argument("the tournament must end after it starts");
    if (change.periodMs && (*change.periodMs < 1000 || *change.periodMs > 1'000'000'000'000LL))
        throw std::invalid_argument("a rating period lasts from 1 second to 1000000000 seconds");
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    const int64_t now = clock_->NowMs();
    AdvanceLocked(now);
    TournamentPreview preview;
    preview.before = rules_;
    preview.after = RulesAfter(change);
    const PeriodInfo was = PeriodAt(now);
    const PeriodInfo will = PeriodUnder(preview.after, now);
    preview.nowBefore = NowOf(was, now);
    preview.nowAfter = NowOf(will, now);
    preview.endsRunningPeriod = was.id != will.id;
    if (preview.endsRunningPeriod && was.inTournament) {
        const auto top = FinishedPeriodLocked(0, now).top;
        if (!top.empty()) preview.winner = top.front();
    }
    return preview;
}

void RatingService::SetTournament(const TournamentChange& change) {
    const std::lock_guard lock(mutex_);
    if (change.periodMs) StorePeriodLength(*store_, *change.periodMs);
    StoreTournamentWindow(*store_, change.startMs, change.endMs);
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

std::vector<QuestionRelease> RatingService::QuestionReleases() {
    const std::lock_guard lock(mutex_);
    return store_->QuestionReleases();
}

std::vector<WinnerRecord> RatingService::Winners() {
    const std::lock_guard lock(mutex_);
    return store_->Winners();
}

std::vector<PeriodRecord> RatingService::Periods() {
    const std::lock_guard lock(mutex_);
    return store_->Periods();
}

ScoreRefusals RatingService::RefusedScores() {
    const std::lock_guard lock(mutex_);
    return refusals_;
}

RatingService::PeriodNow RatingService::CurrentPeriod() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    const int64_t now = clock_->NowMs();
    AdvanceLocked(now);
    return NowOf(PeriodAt(now), now);
}

std::vector<PeriodPlace> RatingService::TopTen() {
    const std::lock_guard lock(mutex_);
    RefreshLocked();
    const int64_t now = clock_->NowMs();
    AdvanceLocked(now);
    return FinishedPeriodLocked(0, now).top;
}

std::size_t RatingService::PlayerCount() {
    const std::lock_guard lock(mutex_);
    return players_.size();
}

}  // namespace server
