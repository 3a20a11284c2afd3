#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Store.h"
#include "server/pg/PgConnection.h"

namespace server::pg {

// The PostgreSQL store's writes, each on a connection inside the caller's transaction.

// Inserts a new player and its credits; takes the sequence's next id when `player.id` is 0.
// Returns the player's id.
int64_t InsertPlayerRow(PgConnection& c, const PlayerRecord& player);
// Writes the player over the version it was read at (else PlayerChangedElsewhere, once the
// error is mapped by ThrowIfChangedElsewhere) and replaces its credits.
void UpdatePlayerRow(PgConnection& c, const PlayerRecord& player);
// A period's end: its record and winner, every score back to 0, old credits dropped, the new
// period noted. Throws PeriodEndedElsewhere when another server ended it first.
void EndPeriod(PgConnection& c, const RolloverWrite& rollover);
// Returns how many wins the claim took.
int ClaimWinsRow(PgConnection& c, const std::string& guid, const WinnerClaim& claim);
// None: the key is deleted.
void SetMetaRow(PgConnection& c, const std::string& key, const std::optional<std::string>& value);
void PublishQuestionsRow(PgConnection& c, const QuestionRelease& release);

// The writes of a group commit, in order. Those whose statements need no answer of an earlier
// one go out together (one round trip); a period's end and a player without an id (which read
// what they wrote) send what waits first.
void CommitWrites(PgConnection& c, const std::vector<StoreWrite>& writes);

// Writes every server on the database must notice (ChangedElsewhere): the operator's values,
// question lists, a period's end.
bool SeenByOthers(const StoreWrite& write);

// A player's update over a version that is no longer stored fails with the database's error
// ZU001 (migrations/002): thrown again as PlayerChangedElsewhere.
void ThrowIfChangedElsewhere(const PgError& e);
// A new player whose guid another server stored first breaks the guid's unique key: thrown
// again as PlayerRegisteredElsewhere.
void ThrowIfRegisteredElsewhere(const PgError& e);

}  // namespace server::pg
