#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "server/PeriodHistory.h"

namespace server {

// A run started with "ReduceAttempt" whose points have not been taken yet; or, with
// `fixedPoints`, the score a re-registered player's record carried.
struct RunCredit {
  int64_t startedAtMs = 0;
  std::optional<int64_t> fixedPoints;
  bool operator==(const RunCredit&) const = default;
};

struct PlayerRecord {
  int64_t id = 0;
  std::string guid;
  std::string name;
  int64_t score = 0;            // accumulated score of the current period
  int64_t scoredAtMs = 0;       // when the score was reached (breaks ties: earlier ranks higher)
  int attempts = 0;             // play attempts held at attemptsStampMs
  int64_t attemptsStampMs = 0;  // start of the running refill interval
  int adAttempts = 0;           // video-reward attempts left
  int64_t adDay = 0;            // index of the ad day last granted
  int adCredits = 0;            // videos started ("ReduceAdsAttempt") not yet turned into a play attempt
  int64_t createdAtMs = 0;
  std::vector<RunCredit> credits;  // open run credits, oldest first
  // The row's version in a database several servers share, one up at every write (0 in a
  // SQLite file, which one server holds): tells a server whether its copy is the latest.
  int64_t version = 0;
};

struct WinnerClaim {
  std::string name;
  std::string city;
  std::string number;
  int64_t claimedAtMs = 0;
};

struct WinnerRecord {
  int64_t id = 0;
  int64_t period = 0;
  int64_t playerId = 0;
  std::string guid;
  int64_t score = 0;
  int64_t decidedAtMs = 0;
  std::optional<WinnerClaim> claim;
};

struct QuestionRelease {
  int version = 0;
  std::string plainJson;
  int64_t publishedAtMs = 0;
};

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A player's write refused because another server on the same database wrote the player since
// the version the write was decided on (`PlayerRecord::version`): nothing of its commit was
// written.
struct PlayerChangedElsewhere : StoreError {
  PlayerChangedElsewhere(const std::string& message, int64_t id) : StoreError(message), playerId(id) {}
  int64_t playerId;
};

// A new player's write refused because another server on the same database registered a player
// with the same guid meanwhile: nothing of its commit was written. Which of the commit's new
// players lost is for the caller to find (the stored guids).
struct PlayerRegisteredElsewhere : StoreError {
  using StoreError::StoreError;
};

// A rollover refused because another server on the same database already ended the period
// (its new period is the one recorded): nothing was written. The rules take that server's
// outcome (its winner, the zeroed scores) from the store.
struct PeriodEndedElsewhere : StoreError {
  using StoreError::StoreError;
};

// The writes of a group commit (Store::Commit), each one of the single writes below.
struct PlayerWrite {
  PlayerRecord player;  // the whole record, credits included
  bool insert = false;  // a new player, with its id given (`player.id` > 0)
};
struct RolloverWrite {
  std::string newPeriodId;
  std::optional<WinnerRecord> winner;
  int64_t atMs = 0;
  std::optional<PeriodRecord> finished;
  int64_t keepCreditsSinceMs = 0;
};
struct ClaimWrite {
  std::string guid;
  WinnerClaim claim;
};
struct MetaWrite {
  std::string key;
  std::optional<std::string> value;  // none: the key is deleted
};
struct QuestionsWrite {
  QuestionRelease release;
};
using StoreWrite = std::variant<PlayerWrite, RolloverWrite, ClaimWrite, MetaWrite, QuestionsWrite>;

// The server's storage. Every write is durable when the call returns. Not thread-safe: the
// owner serialises calls (the running server makes every call from its one writer thread,
// server/StoreWriter.h).
class Store {
 public:
  virtual ~Store() = default;

  // Group commit: every write of `writes`, in order, in one transaction, durable when the call
  // returns; when it throws, none of them is stored. The rules' writer sends here everything
  // that was queued while the last commit ran.
  virtual void Commit(const std::vector<StoreWrite>& writes) = 0;

  virtual std::vector<PlayerRecord> LoadPlayers() = 0;
  // Inserts a new player; fills in `player.id` when it is 0, else keeps the id given.
  virtual void InsertPlayer(PlayerRecord& player) = 0;
  virtual void UpdatePlayer(const PlayerRecord& player) = 0;

  // Ends a rating period in one transaction: keeps the finished period's final table (when it
  // was a rating period), stores the winner (when there is one), sets every score to zero as of
  // `atMs`, drops the run credits started before `keepCreditsSinceMs` (but never a player's
  // newest, nor those started with it) and records `newPeriodId`
  // as the current period (meta "period").
  virtual void Rollover(const std::string& newPeriodId, const std::optional<WinnerRecord>& winner,
                        int64_t atMs, const std::optional<PeriodRecord>& finished,
                        int64_t keepCreditsSinceMs) = 0;
  virtual std::vector<WinnerRecord> Winners() = 0;
  // Every finished rating period with its top ten, oldest first.
  virtual std::vector<PeriodRecord> Periods() = 0;
  // Stores the claim on every unclaimed win of the player; returns how many wins it covered.
  virtual int ClaimWins(const std::string& guid, const WinnerClaim& claim) = 0;

  virtual void PublishQuestions(const QuestionRelease& release) = 0;
  virtual std::optional<QuestionRelease> LatestQuestions() = 0;
  // Every published list, oldest first.
  virtual std::vector<QuestionRelease> QuestionReleases() = 0;

  // Small named values: the current period, the operator's overrides of the settings.
  virtual std::optional<std::string> GetMeta(const std::string& key) = 0;
  virtual void SetMeta(const std::string& key, const std::string& value) = 0;
  virtual void DeleteMeta(const std::string& key) = 0;

  // The player as stored when the stored row is newer than `version` (or when `version` is -1
  // and the player is stored at all); nullopt otherwise. Only a database other servers write
  // too has newer rows: the others answer nullopt without looking. May be called from any
  // thread (such a database serves it on a connection of its pool).
  virtual std::optional<PlayerRecord> LoadPlayerIfNewer(const std::string& guid, int64_t version) {
    (void)guid;
    (void)version;
    return std::nullopt;
  }

  // The first of `count` player ids that no other server on the database gives (a block of
  // its own); nullopt when no other server writes the database. May be called from any thread.
  virtual std::optional<int64_t> ReserveIds(int64_t count) {
    (void)count;
    return std::nullopt;
  }

  // True when another process (the operator's command line) has written since the last call.
  virtual bool ChangedElsewhere() = 0;
};

}  // namespace server
