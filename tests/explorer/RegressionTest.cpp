// Sequences the explorer shrank from its finds, replayed as they were printed:
// each broke an invariant before its mend and must play clean since.
#include <gtest/gtest.h>

#include <string>

#include "tests/explorer/Explorer.h"

namespace {

struct Reproducer {
  const char* name;
  const char* sequence;
};

class ExplorerRegression : public ::testing::TestWithParam<Reproducer> {};

TEST_P(ExplorerRegression, PlaysClean) {
  std::string error;
  const auto sequence = explorer::FromText(GetParam().sequence, &error);
  ASSERT_TRUE(sequence.has_value()) << error;
  const explorer::Outcome outcome = explorer::Play(*sequence);
  EXPECT_FALSE(outcome.violation.has_value())
      << outcome.violation->invariant << " at step " << outcome.failedAtStep << ": " << outcome.violation->detail;
}

const Reproducer kReproducers[] = {
    // The connection wait failed at a refused call while the connection stood;
    // the play button beside the error panel started a run under it.
    {"PlayBesideTheErrorPanel", "later; refuse 2; relaunch; wait 1500; control 0; wait 2000"},
    // Play, then the drawer's way to the Ravadevo scene before the run began;
    // back in scene 0 the run's flag set the track moving under the menu.
    {"RunLeftForTheRavadevo", "later; control 0; control 1; control 0; wait 547; control 0"},
    // Back from the Ravadevo, play while the connection wait was still being
    // refused: the run started, then the wait's failure put the error panel over it.
    {"PlayBeforeTheServerLetThePlayerIn",
     "first; fps 45; double 0; pause 338; control 41; control 0; control 0; refuse 2; control 7; wait 142; "
     "refuse 3; control 0; control 0"},
    // The way home from the Ravadevo pressed twice: the second press hit play
    // in the reloaded scene before its controller had started the connection.
    // A run ended offline, then the server's period turned while this phone's
    // clock still saw the old one: the reconnect put its points into the new one.
    {"OfflinePointsAcrossAPeriodEnd",
     "later; control 0; wait 6000; answer 1; wait 300; drop; wait 5500; answer 0; wait 9000; period-end; wait 3000"},
    {"PlayInTheFirstFrameOfAReload", "later; control 5; wait 997; control 62; control 49; double 37; refuse 1; wait 133"},
    // A first launch: play before the greeting's button; the start's calls
    // answered once the connection stood, the wait failed meanwhile, and the
    // run moved under the error panel.
    {"PlayBeforeTheGreetingsButton",
     "first; control 0; restart-home 38; control 19; wait 1640; control 24; refuse 3; wait 96; double 19; long 113"},
};

INSTANTIATE_TEST_SUITE_P(Found, ExplorerRegression, ::testing::ValuesIn(kReproducers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
