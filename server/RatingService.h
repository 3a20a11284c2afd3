#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Clock.h"
#include "server/Metrics.h"
#include "server/Overrides.h"
#include "server/PlayerText.h"
#include "server/RankIndex.h"
#include "server/ScorePlausibility.h"
#include "server/Settings.h"
#include "server/Store.h"

namespace server {

// The tournament's rules: players, places, attempts, ad attempts, rating periods and winners.
// One method per hub method; a refusal throws HubError. Thread-safe: every call holds one lock,
// and every change is in the store before the call returns.
//
// Periods run from the tournament's start, each `periodMs` long (the last one cut at the end).
// When a period ends, its first place (with a score above zero) becomes the winner and every
// score starts again from zero. Before the start players practise; their scores are wiped at
// the start without a winner. After the end scores are kept but nobody wins any more.
class RatingService {
public:
    RatingService(Settings settings, std::unique_ptr<Store> store, std::shared_ptr<const Clock> clock);

    // The hub methods.
    std::string CheckUser(const PlayerText& user);
    void Registration(const PlayerText& user);
    int32_t GetRating(const PlayerText& user);
    float CountUsers();
    float TOPScore();
    std::vector<float> GetTop10Scores();
    int32_t GetScore(const PlayerText& user);
    int32_t GetAttemps(const PlayerText& user);
    int32_t GetTimeForAttempts(const PlayerText& user);
    uint32_t GetTime();
    bool CheckWinner(const PlayerText& user);
    bool GetAccess();
    bool GetChampionshipStatus();
    int32_t GetAdsAttemps(const PlayerText& user);
    int32_t GetMaxAddsAttempts();
    void ReduceAdsAttempt(const PlayerText& user);
    void AugmentAttempt(const PlayerText& user);
    void ReduceAttempt(const PlayerText& user);
    void SetScore(const PlayerText& user, const std::string& encryptedScore);
    void CheckRating(const PlayerText& user);
    void SetWinner(const WinnerText& winner);

    // The web service.
    int QuestionsVersion();
    // The current question list encrypted with the payload key, Base64; nullopt before any.
    std::optional<std::string> EncryptedQuestions();
    int VersionOfApp();

    // The operator's side.
    LiveRules Rules();
    void SetTournamentWindow(int64_t startMs, std::optional<int64_t> endMs);
    struct TournamentChange {
        int64_t startMs = 0;
        std::optional<int64_t> endMs;
        std::optional<int64_t> periodMs;  // none: as it is
    };
    // Sets the window and, when given, the period's length; a change that moves the running
    // period ends it (its winner decided, every score from zero).
    void SetTournament(const TournamentChange& change);
    void SetRatingOpen(bool open);
    void SetVersionOfApp(int version);
    int PublishQuestions(const std::string& plainJson);
    std::vector<QuestionRelease> QuestionReleases();
    std::vector<WinnerRecord> Winners();
    // The finished rating periods with their final top ten, oldest first.
    std::vector<PeriodRecord> Periods();
    std::size_t PlayerCount();
    // "SetScore" refusals, by why: kept in the database (so the operator's command line sees
    // them too), written by the tick, so a crash may lose the last second's.
    ScoreRefusals RefusedScores();
    // The period running now, brought up to date.
    struct PeriodNow {
        enum class State { Before, Running, After } state = State::Running;
        int64_t nowMs = 0;
        int64_t startMs = 0;  // of the running period
        int64_t endMs = 0;    // of the running period; the tournament's start before it
        int64_t leftMs = 0;
    };
    PeriodNow CurrentPeriod();
    // The current top ten, with names (players who scored only).
    std::vector<PeriodPlace> TopTen();
    // What a tournament change would do now, without doing it. Throws std::invalid_argument for
    // a change SetTournament would refuse.
    struct TournamentPreview {
        LiveRules before, after;
        PeriodNow nowBefore, nowAfter;
        bool endsRunningPeriod = false;  // the period running now ends at once
        std::optional<PeriodPlace> winner;  // who would win the period it ends
    };
    TournamentPreview PreviewTournament(const TournamentChange& change);

    // Ends a period that is over even when no player calls; the server calls it every second.
    void Tick();

    // Players another server on the same database wrote (server/ChangeFeed.h): their records
    // in memory become these, and they move in the index. `complete`: these are every player.
    void ApplyStoredPlayers(std::vector<PlayerRecord> players, bool complete);

    const Settings& GetSettings() const { return settings_; }

private:
    struct PeriodInfo {
        std::string id;            // "before", "after" or "p:<start ms>"
        bool inTournament = false; // a period that can have a winner
        int64_t endMs = 0;         // end of this period (start of the tournament when before)
        bool ended = false;        // after the tournament's end
    };

    void RefreshLocked();
    void AdvanceLocked(int64_t now);
    PeriodInfo PeriodAt(int64_t now) const;
    static PeriodInfo PeriodUnder(const LiveRules& rules, int64_t now);
    static PeriodNow NowOf(const PeriodInfo& info, int64_t now);
    LiveRules RulesAfter(const TournamentChange& change) const;
    PeriodRecord FinishedPeriodLocked(int64_t startMs, int64_t now) const;
    PlayerRecord& Require(const std::string& guid);
    void NormaliseLocked(PlayerRecord& player, int64_t now) const;
    int64_t AdDayAt(int64_t now) const;
    void SaveLocked(const PlayerRecord& player);
    void LoadQuestionsLocked();
    int QuestionsPerRunLocked() const;
    void SaveRefusalsLocked();
    // server/RatingServiceFeed.cpp: the players as other servers on the database wrote them.
    void TakeStoredPlayersLocked(std::vector<PlayerRecord>& players, bool complete);
    void TakePeriodEndedElsewhereLocked(const PeriodInfo& current);

    Settings settings_;
    std::unique_ptr<Store> store_;
    std::shared_ptr<const Clock> clock_;

    std::mutex mutex_;
    LiveRules rules_;
    std::unordered_map<std::string, PlayerRecord> players_;
    // players_ by player id (its nodes never move, and no player is ever removed)
    std::unordered_map<int64_t, const PlayerRecord*> byId_;
    RankIndex index_;
    std::unordered_map<std::string, int> unclaimedWins_;
    std::string periodId_;
    std::optional<int64_t> plannedEndMs_;  // of the running period, as last seen
    int questionsVersion_ = 0;
    int questionsInList_ = 0;
    std::optional<std::string> encryptedQuestions_;
    ScorePlausibility plausibility_;
    ScoreRefusals refusals_;
    bool refusalsChanged_ = false;
};

}  // namespace server
