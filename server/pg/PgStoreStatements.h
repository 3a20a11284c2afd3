#pragma once

#include "server/pg/PgConnection.h"

namespace server::pg {

// Every statement of the PostgreSQL store, prepared on each connection of its pool.
enum StoreSql {
  kInsertPlayer,
  kInsertNextPlayer,
  kUpdatePlayer,
  kDeleteCredits,
  kInsertCredit,
  kResetScores,
  kPruneCredits,
  kInsertWinner,
  kSelectWinners,
  kClaimWins,
  kInsertPeriod,
  kInsertPlace,
  kSelectPeriods,
  kSelectPlaces,
  kInsertQuestions,
  kLatestQuestions,
  kAllQuestions,
  kGetMeta,
  kSetMeta,
  kDeleteMeta,
  kBumpChanges,
  kReadChanges,
  kStoreSqlCount
};

// Prepares every statement of the store on `connection` (each new connection of the pool).
void PrepareStoreSql(PgConnection& connection);

// Statement `sql` with its parameters, for PgConnection::RunAll or Run.
PgConnection::Queued Statement(StoreSql sql, Params params = {});

PgResult Run(PgConnection& connection, StoreSql sql, const Params& params = {});
PgResult Run(PgConnection& connection, const PgConnection::Queued& statement);

}  // namespace server::pg
