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
  EXPECT_FALSE(outcome.violation.has_value()) << outcome.violation->invariant << " at step "
                                              << outcome.failedAtStep << ": " << outcome.violation->detail;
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
    {"PlayInTheFirstFrameOfAReload",
     "later; control 5; wait 997; control 62; control 49; double 37; refuse 1; wait 133"},
    // A first launch: play before the greeting's button; the start's calls
    // answered once the connection stood, the wait failed meanwhile, and the
    // run moved under the error panel.
    {"PlayBeforeTheGreetingsButton",
     "first; control 0; restart-home 38; control 19; wait 1640; control 24; refuse 3; wait 96; double 19; long 113"},
    // The long run's five, all around a period's end after the clocks jumped
    // (time passing at once, as for a phone asleep). A run held across the end
    // since long before it: its credit was not carried over and its points were
    // refused; the phone kept them with no period's end and added them to the
    // next period's runs.
    {"ARunHeldAcrossAPeriodEnd",
     "later; tap 263 1714; wait 508; wait 792; wait 693; answer 1; wait 2751; period-end; wait 2446; wait 1955; "
     "answer 0; wait 2879; wait 3681; period-end"},
    {"ARunHeldAcrossAPeriodEndAfterAWrongAnswer",
     "later; control 0; wait 45; wait 1736; control 2; wait 1087; wait 3878; wait 2170; jump 3180000; control 1; "
     "wait 3981; wait 2634; slow 4 61; period-end"},
    // The answer to "GetTime" came back across a jump: the period's end it gave
    // was the one before, and a run of the new period ending offline was dropped.
    {"ATimeAnswerThatCameBackAcrossAJump",
     "first; double 0; answer 0; control 0; jump 4980000; answer 1; tap 364 301; jump 3180000; wait 184; "
     "control 0; lang 1; wait 157; gone 138; wait 263; answer 1"},
    // Runs held across one or two periods' ends ending offline: refused at the
    // reconnect (their credits were not carried over), or dropped as unplaceable.
    {"AnOfflineRunHeldAcrossTwoPeriodEnds",
     "later; period-end; relaunch; tap 863 391; restart-home 10; control 0; pause 458; restart-home 18; "
     "wait 1158; period-end; answer 1; drop"},
    {"AnOfflineRunStartedAtAPeriodsStart",
     "later; period-end; relaunch; wait 553; wait 339; control 0; double 0; long 395; long 122; answer 1; "
     "period-end; wait 2268; drop; answer 1"},
    // The app went to the background while the first "GetTime" answer
    // travelled: the period's end it gave was late by the pause, and a run that
    // ended offline was taken for another period's and dropped.
    {"ATimeAnswerThatTravelledDuringAPause",
     "later; fps 20; control 0; relaunch; double 0; control 0; pause 2642; wait 333; control 0; wait 1486; "
     "answer 1; control 0; wait 798; lose; double 58; long 1388; control 0; control 0"},
    // A run that ended offline after the tournament's end counts in no period
    // (the monitor used to want it in the server's "after").
    {"AnOfflineRunEndingAfterTheTournament", "later; tournament-end; control 0; wait 2020; answer 1; drop"},
};

INSTANTIATE_TEST_SUITE_P(Found, ExplorerRegression, ::testing::ValuesIn(kReproducers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
