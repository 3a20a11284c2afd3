#include "server/pg/PgStoreWrites.h"

#include <cstdlib>
#include <string_view>
#include <variant>

#include "server/pg/PgPlayerRows.h"
#include "server/pg/PgStoreStatements.h"

namespace server::pg {
namespace {

using Statements = std::vector<PgConnection::Queued>;

// The values of kInsertPlayer (with the player's id) or, without an id, kInsertNextPlayer.
Params InsertValues(const PlayerRecord& p) {
  Params values;
  AddPlayerValues(values, p);
  return values;
}

Params UpdateValues(const PlayerRecord& p) {
  Params values;
  AddPlayerState(values, p);
  values.Int(p.id).Int(p.version);
  return values;
}

// The player's stored credits replaced by `credits`.
void AddCredits(Statements& out, int64_t playerId, const std::vector<RunCredit>& credits) {
  out.push_back(Statement(kDeleteCredits, Params().Int(playerId)));
  int position = 0;
  for (const RunCredit& credit : credits)
    out.push_back(
        Statement(kInsertCredit,
                  Params().Int(playerId).Int(position++).Int(credit.startedAtMs).OptInt(credit.fixedPoints)));
}

// A new player with its id given.
void AddInsert(Statements& out, const PlayerRecord& p) {
  out.push_back(Statement(kInsertPlayer, InsertValues(p)));
  if (!p.credits.empty()) AddCredits(out, p.id, p.credits);
}

void AddUpdate(Statements& out, const PlayerRecord& p) {
  out.push_back(Statement(kUpdatePlayer, UpdateValues(p)));
  AddCredits(out, p.id, p.credits);
}

PgConnection::Queued MetaStatement(const std::string& key, const std::optional<std::string>& value) {
  return value ? Statement(kSetMeta, Params().Text(key).Text(*value))
               : Statement(kDeleteMeta, Params().Text(key));
}

PgConnection::Queued ClaimStatement(const std::string& guid, const WinnerClaim& claim) {
  return Statement(
      kClaimWins,
      Params().Int(claim.claimedAtMs).Bytes(claim.name).Bytes(claim.city).Bytes(claim.number).Text(guid));
}

PgConnection::Queued QuestionsStatement(const QuestionRelease& release) {
  return Statement(kInsertQuestions,
                   Params().Int(release.version).Text(release.plainJson).Int(release.publishedAtMs));
}

// The statements of `write` when none of them needs an answer of an earlier statement; false
// (nothing added) for a period's end and a new player without an id.
bool AddStatements(Statements& out, const StoreWrite& write) {
  struct Visit {
    Statements& out;
    bool operator()(const PlayerWrite& w) const {
      if (w.insert && w.player.id <= 0) return false;
      if (w.insert)
        AddInsert(out, w.player);
      else
        AddUpdate(out, w.player);
      return true;
    }
    bool operator()(const RolloverWrite&) const { return false; }
    bool operator()(const ClaimWrite& w) const {
      out.push_back(ClaimStatement(w.guid, w.claim));
      return true;
    }
    bool operator()(const MetaWrite& w) const {
      out.push_back(MetaStatement(w.key, w.value));
      return true;
    }
    bool operator()(const QuestionsWrite& w) const {
      out.push_back(QuestionsStatement(w.release));
      return true;
    }
  };
  return std::visit(Visit{out}, write);
}

void RunEach(PgConnection& c, const Statements& statements) {
  for (const PgConnection::Queued& statement : statements) Run(c, statement);
}

}  // namespace

int64_t InsertPlayerRow(PgConnection& c, const PlayerRecord& p) {
  Statements statements;
  if (p.id > 0) {
    AddInsert(statements, p);
    RunEach(c, statements);
    return p.id;
  }
  int64_t id = 0;
  const Params values = InsertValues(p);
  for (int attempt = 0;; ++attempt) {
    const PgResult row = Run(c, kInsertNextPlayer, values);
    if (row.Rows() == 1) {
      id = row.Int(0, 0);
      break;
    }
    if (attempt >= 1000) throw StoreError("database error: no free player id after 1000 tries");
  }
  if (!p.credits.empty()) AddCredits(statements, id, p.credits);
  RunEach(c, statements);
  return id;
}

void UpdatePlayerRow(PgConnection& c, const PlayerRecord& p) {
  Statements statements;
  AddUpdate(statements, p);
  RunEach(c, statements);
}

void EndPeriod(PgConnection& c, const RolloverWrite& r) {
  // Every server on the database sees the period end at the same moment and tries to end it:
  // the lock on the period's row puts the tries one after another, and all but the first find
  // the new period recorded and write nothing. So a period ends, and its winner is chosen, once.
  const PgResult recorded = c.Exec("SELECT value FROM meta WHERE key = 'period' FOR UPDATE");
  if (recorded.Rows() > 0 && recorded.Text(0, 0) == r.newPeriodId)
    throw PeriodEndedElsewhere("the period was ended by another server on the database");
  // Every score at once: one "all" on the change feed instead of one note a player.
  c.Exec("SET LOCAL zumi.bulk = 'on'");
  c.Exec("SELECT pg_notify('zumi_players', 'all')");
  if (r.finished) {
    const int64_t periodId =
        Run(c, kInsertPeriod,
            Params().Int(r.finished->startMs).Int(r.finished->endMs).Int(r.finished->players))
            .Int(0, 0);
    for (const auto& place : r.finished->top)
      Run(c, kInsertPlace,
          Params()
              .Int(periodId)
              .Int(place.place)
              .Int(place.playerId)
              .Text(place.guid)
              .Bytes(place.name)
              .Int(place.score));
  }
  if (r.winner)
    Run(c, kInsertWinner,
        Params()
            .Int(r.winner->period)
            .Int(r.winner->playerId)
            .Text(r.winner->guid)
            .Int(r.winner->score)
            .Int(r.winner->decidedAtMs));
  Run(c, kResetScores, Params().Int(r.atMs));
  Run(c, kPruneCredits, Params().Int(r.keepCreditsSinceMs));
  Run(c, MetaStatement("period", r.newPeriodId));
  // Writes after it in the same commit count and notify as usual.
  c.Exec("SET LOCAL zumi.bulk = 'off'");
}

int ClaimWinsRow(PgConnection& c, const std::string& guid, const WinnerClaim& claim) {
  return static_cast<int>(Run(c, ClaimStatement(guid, claim)).Affected());
}

void SetMetaRow(PgConnection& c, const std::string& key, const std::optional<std::string>& value) {
  Run(c, MetaStatement(key, value));
}

void PublishQuestionsRow(PgConnection& c, const QuestionRelease& release) {
  Run(c, QuestionsStatement(release));
}

void CommitWrites(PgConnection& c, const std::vector<StoreWrite>& writes) {
  Statements waiting;
  for (const StoreWrite& write : writes) {
    if (AddStatements(waiting, write)) continue;
    c.RunAll(waiting);
    waiting.clear();
    if (const auto* rollover = std::get_if<RolloverWrite>(&write))
      EndPeriod(c, *rollover);
    else
      InsertPlayerRow(c, std::get<PlayerWrite>(write).player);
  }
  c.RunAll(waiting);
}

bool SeenByOthers(const StoreWrite& write) {
  return !std::holds_alternative<PlayerWrite>(write) && !std::holds_alternative<ClaimWrite>(write);
}

void ThrowIfChangedElsewhere(const PgError& e) {
  if (e.sqlState != "ZU001") return;
  const std::string what = e.what();
  static constexpr std::string_view kMark = "zumi-player-changed:";
  const auto at = what.find(kMark);
  const int64_t id = at == std::string::npos ? 0 : std::atoll(what.c_str() + at + kMark.size());
  throw PlayerChangedElsewhere("the player was written by another server meanwhile", id);
}

void ThrowIfRegisteredElsewhere(const PgError& e) {
  if (e.sqlState == "23505" && e.constraint == "players_guid_key")
    throw PlayerRegisteredElsewhere("the player was registered by another server meanwhile");
}

}  // namespace server::pg
