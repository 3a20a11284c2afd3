#pragma once

#include <cstdint>
#include <atomic>
#include <memory>
#include <shared_mutex>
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
#include "server/StoreWriter.h"

namespace server {

// a / b rounded toward minus infinity.
int64_t FloorDiv(int64_t a, int64_t b);

// The tournament's rules: players, places, attempts, ad attempts, rating periods and winners.
// One method per hub method; a refusal throws HubError before anything changes.
//
// Thread-safe. The state lives in memory behind one reader-writer lock: reads share it, a change
// holds it alone for the microseconds it takes to change the memory and queue its write. One
// writer thread (StoreWriter) owns the store and commits what was queued in groups; a change is
// answered only once its write is on disk. Reads never wait for the disk: they answer from
// memory what the changes before them made (a change another player has not yet been answered
// for included).
//
// Periods run from the tournament's start, each `periodMs` long (the last one cut at the end).
// When a period ends, its first place (with a score above zero) becomes the winner and every
// score starts again from zero. Before the start players practise; their scores are wiped at
// the start without a winner. After the end scores are kept but nobody wins any more.
class RatingService {
 public:
  // The answer of a change: once it is on disk (nullptr) or could not be stored; called on the
  // writer's thread. Without one (the default) a change returns once it is on disk instead.
  using Written = StoreWriter::Written;

  RatingService(Settings settings, std::unique_ptr<Store> store, std::shared_ptr<const Clock> clock);
  ~RatingService();
  RatingService(const RatingService&) = delete;
  RatingService& operator=(const RatingService&) = delete;

  // The hub methods.
  std::string CheckUser(const PlayerText& user);
  void Registration(const PlayerText& user, Written done = {});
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
  void ReduceAdsAttempt(const PlayerText& user, Written done = {});
  void AugmentAttempt(const PlayerText& user, Written done = {});
  void ReduceAttempt(const PlayerText& user, Written done = {});
  void SetScore(const PlayerText& user, const std::string& encryptedScore, Written done = {});
  void CheckRating(const PlayerText& user);
  void SetWinner(const WinnerText& winner, Written done = {});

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
    bool endsRunningPeriod = false;     // the period running now ends at once
    std::optional<PeriodPlace> winner;  // who would win the period it ends
  };
  TournamentPreview PreviewTournament(const TournamentChange& change);

  // Ends a period that is over even when no player calls, and keeps the refused scores' counts;
  // the server calls it every second. The operator's changes made with the command line are
  // taken by the writer's thread, which looks for them once a second.
  void Tick();
  // Waits until every change made so far is on disk and answered.
  void Flush();
  // False while the store refuses writes (changes are refused meanwhile; reads go on).
  bool StoreHealthy() const;

  // Players another server on the same database wrote (server/ChangeFeed.h): their records
  // in memory become these, and they move in the index. `complete`: these are every player.
  void ApplyStoredPlayers(std::vector<PlayerRecord> players, bool complete);
  // Other servers write the same database (the server calls it before serving when the
  // database has a change feed): a call about a player first takes the stored record when it
  // is newer than ours, and new players' ids come in blocks the database hands out.
  void ShareDatabase() { sharesDatabase_ = true; }

  const Settings& GetSettings() const { return settings_; }

 private:
  // A player as the rules hold it: the stored record, whose score (and run credits) belong to
  // the rating period `period` counts; an older one's score is 0 as of that period's rollover.
  struct Player {
    PlayerRecord record;
    uint64_t period = 0;
  };
  struct Questions {
    int version = 0;
    int count = 0;
    std::optional<std::string> encrypted;
  };
  struct PeriodInfo {
    std::string id;             // "before", "after" or "p:<start ms>"
    bool inTournament = false;  // a period that can have a winner
    int64_t endMs = 0;          // end of this period (start of the tournament when before)
    bool ended = false;         // after the tournament's end
  };

  // A hub method that reads: the period brought up to date, then `read(now)` under the shared lock.
  template <class F>
  auto Read(F&& read);
  // A hub method that may change: `change(now)` under the lock held alone returns the write to
  // queue (nullopt: nothing to store); the answer follows the commit of it and of everything
  // queued before it.
  template <class F>
  void Change(Written done, F&& change);
  // A read of one known player's attempts, `read(record, now)` on its record brought up to date
  // (another server's write, the refills due by now).
  template <class F>
  auto ReadAttempts(const PlayerText& user, F&& read);
  // A change of one known player: `change(record, now)` on its record brought up to date the
  // same way, the record stored after.
  template <class F>
  void ChangePlayer(const PlayerText& user, Written done, F&& change);

  // Periods (RatingServicePeriods.cpp).
  void KeepPeriod(int64_t now);
  void ForgetPeriodSpanLocked();
  void AdvanceLocked(int64_t now);
  void RollOverLocked(const PeriodInfo& next, int64_t now);
  PeriodInfo PeriodAt(int64_t now) const;
  static PeriodInfo PeriodUnder(const LiveRules& rules, int64_t now);
  static PeriodNow NowOf(const PeriodInfo& info, int64_t now);
  LiveRules RulesAfter(const TournamentChange& change) const;
  PeriodRecord FinishedPeriodLocked(int64_t startMs, int64_t now) const;

  // Players.
  const Player& Require(const std::string& guid) const;
  PlayerRecord CurrentRecordLocked(const Player& player) const;
  int64_t ScoreOf(const Player& player) const {
    return player.period == periodSerial_ ? player.record.score : 0;
  }
  void NormaliseLocked(PlayerRecord& player, int64_t now) const;
  int64_t AdDayAt(int64_t now) const;
  StoreWrite SaveLocked(const PlayerRecord& player);

  // The writer's side.
  void SaveRefusals();
  void OnChangedElsewhere(Store& store);
  Questions PrepareQuestions(const std::optional<QuestionRelease>& latest) const;
  int QuestionsPerRunLocked() const;
  // server/RatingServiceFeed.cpp: the players as other servers on the database wrote them.
  void TakeStoredPlayersLocked(std::vector<PlayerRecord>& players, bool complete);
  // On the writer's thread: another server ended the period first (its rollover was refused).
  void OnPeriodEndedElsewhere(Store& store);
  // On the writer's thread: a write of the player was refused (another server wrote it since);
  // the stored record replaces ours, whatever we changed in it meanwhile.
  void OnPlayerChangedElsewhere(Store& store, int64_t playerId);
  void OnPlayerRegisteredElsewhere(PlayerRecord stored);
  // The player's stored record when it is newer than ours (a shared database; no lock held).
  void CatchUp(const std::string& guid);
  // A new player's id: from this server's own count, or on a shared database from a block
  // of ids the database gave this server alone.
  int64_t NextPlayerIdLocked();
  // On a shared database, the player's unclaimed wins as stored, when we hold one unclaimed
  // (wins come only with a period's end, which every server takes in; claims go anywhere).
  void RecountWins(const std::string& guid);

  Settings settings_;
  std::unique_ptr<Store> store_;
  std::shared_ptr<const Clock> clock_;

  mutable std::shared_mutex mutex_;
  LiveRules rules_;
  std::unordered_map<std::string, Player> players_;
  // players_ by player id (its nodes never move, and no player is ever removed)
  std::unordered_map<int64_t, const Player*> byId_;
  int64_t nextPlayerId_ = 1;
  bool sharesDatabase_ = false;
  int64_t idBlockNext_ = 0, idBlockEnd_ = 0;  // [next, end) of the block in use
  RankIndex index_;
  std::unordered_map<std::string, int> unclaimedWins_;
  std::string periodId_;
  uint64_t periodSerial_ = 0;              // rollovers since the start
  std::vector<int64_t> keepCreditsSince_;  // per rollover (by serial): credits started earlier went
  int64_t rolloverAtMs_ = 0;               // of the last rollover
  std::optional<int64_t> plannedEndMs_;    // of the running period, as last seen
  // The running period's span [from, until) under the rules in force: a call inside it needs
  // no look at the period (and so no lock held alone).
  std::atomic<int64_t> periodFromMs_{0};
  std::atomic<int64_t> periodUntilMs_{0};
  Questions questions_;
  ScorePlausibility plausibility_;
  ScoreRefusals refusals_;
  bool refusalsChanged_ = false;
  // Last: it stops (committing what is queued) before the state it reports to goes.
  std::unique_ptr<StoreWriter> writer_;
};

}  // namespace server
