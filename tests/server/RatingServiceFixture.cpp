/*
 * Builds the settings, clock and service that a rating test runs on.
 */
#include "RatingServiceFixture.h"

#include "server/SqliteStore.h"

namespace servertest {

RatingServiceFixture::RatingServiceFixture(int64_t nowMs,
                                           const std::function<void(server::Settings&)>& adjust)
    : clock(std::make_shared<server::ManualClock>(nowMs)) {
  settings = TestSettings(dir);
  settings.tournamentStartMs = kStart;
  settings.periodMs = 7 * kDay;
  if (adjust) adjust(settings);
  Open();
}

void RatingServiceFixture::Open() {
  // The old service is destroyed before the new one opens the same database file; the clock is
  // shared and keeps its time.
  rating.reset();
  rating = std::make_unique<server::RatingService>(
      settings, std::make_unique<server::SqliteStore>(settings.databasePath), clock);
}

}  // namespace servertest
