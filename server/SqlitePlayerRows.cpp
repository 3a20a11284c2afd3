#include "server/SqlitePlayerRows.h"

namespace server {

PlayerRecord PlayerFromRow(const SqliteStatement& s) {
  PlayerRecord p;
  p.id = s.Int(0);
  p.guid = s.Text(1);
  p.name = s.Text(2);
  p.score = s.Int(3);
  p.scoredAtMs = s.Int(4);
  p.attempts = static_cast<int>(s.Int(5));
  p.attemptsStampMs = s.Int(6);
  p.adAttempts = static_cast<int>(s.Int(7));
  p.adDay = s.Int(8);
  p.adCredits = static_cast<int>(s.Int(9));
  p.createdAtMs = s.Int(10);
  return p;
}

RunCredit CreditFromRow(const SqliteStatement& s) {
  RunCredit credit;
  credit.startedAtMs = s.Int(1);
  if (!s.IsNull(2)) credit.fixedPoints = s.Int(2);
  return credit;
}

}  // namespace server
