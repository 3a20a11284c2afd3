#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "ServerTestSupport.h"
#include "server/Clock.h"
#include "server/RatingService.h"
#include "server/Settings.h"

namespace servertest {

// The rules on a SQLite file of the test's own and a manual clock at `nowMs`: the tournament
// from kStart in week-long periods. `adjust` changes the settings before the first opening.
class RatingServiceFixture : public ::testing::Test {
 protected:
  explicit RatingServiceFixture(int64_t nowMs, const std::function<void(server::Settings&)>& adjust = {});

  // Opens the rules on the file; again, a restart.
  void Open();

  TempFolder dir;
  server::Settings settings;
  std::shared_ptr<server::ManualClock> clock;
  std::unique_ptr<server::RatingService> rating;
};

}  // namespace servertest
