// The connection to the rating server: first and later launch, the 10-second
// wait, registration, the first fetch, the timer's tick, the lost-connection
// notice, the reconnect and the retry.

#include <string>
#include <vector>

#include "tests/game/GameManagerFixture.h"

namespace gametest {
namespace {

using engine::Prefs;
using game::GameManager;

TEST_F(GameManagerTest, FirstLaunchGreetsAndConnectsOnlyWhenTheGreetingCloses) {
  // A leftover score, so that the zero checked below is shown to be written by the first launch.
  Prefs::SetInt(GameManager::kTotalScoreKey, 7);
  Build();
  // Longer than the ten-second wait. Had the wait started behind the greeting, its error would be
  // in the log by now.
  RunFor(12.0f);

  EXPECT_EQ(Fired(ui->PrivetFirst, "on"), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kFirstLanguageKey), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kTotalScoreKey), 0);
  EXPECT_EQ(hub.StartCount(), 0);
  EXPECT_FALSE(ui->LoadServer->activeSelf());
  EXPECT_FALSE(engine::Log::Contains(GameManager::kNoConnectionLog));  // no wait ran

  ui->PrivetFirstOff();
  Frame();
  EXPECT_EQ(hub.StartCount(), 1);
  EXPECT_TRUE(gm->chikibamboni);
}

TEST_F(GameManagerTest, LaterLaunchConnectsAtOnceRegistersThenFetches) {
  LaterLaunch();
  Frame();

  EXPECT_EQ(Fired(ui->PrivetFirst, "on"), 0);
  EXPECT_EQ(hub.StartCount(), 1);
  // The player is registered before anything else; the connection wait and the
  // first fetch then run side by side, each awaiting its own calls in turn.
  const std::vector<std::string> methods = hub.Methods();
  ASSERT_FALSE(methods.empty());
  EXPECT_EQ(methods.front(), "Registration");
  // Picks the named calls out of the log in the order they were made. The two flows interleave, so
  // each one's order can be checked without fixing how they mix.
  const auto only = [&](std::initializer_list<std::string_view> names) {
    std::vector<std::string> picked;
    for (const auto& m : methods) {
      for (auto name : names) {
        if (m == name) picked.push_back(m);
      }
    }
    return picked;
  };
  const std::vector<std::string> waitOrder = {"GetAccess", "GetChampionshipStatus"};
  EXPECT_EQ(only({"GetAccess", "GetChampionshipStatus"}), waitOrder);
  const std::vector<std::string> fetchOrder = {"GetTop10Scores", "GetTime",       "GetTimeForAttempts",
                                               "CheckWinner",    "GetAdsAttemps", "GetMaxAddsAttempts"};
  EXPECT_EQ(only({"GetTop10Scores", "GetTime", "GetTimeForAttempts", "CheckWinner", "GetAdsAttemps",
                  "GetMaxAddsAttempts"}),
            fetchOrder);
  // These two are called twice, so they are counted here and left out of the ordered lists above.
  EXPECT_EQ(hub.CountOf("GetRating"), 2u);
  EXPECT_EQ(hub.CountOf("GetAttemps"), 2u);
  // The checks above account for 13 calls: 1 registration, 2 + 6 in order, and 2 + 2 repeated. The
  // total also catches an extra call under another name.
  EXPECT_EQ(methods.size(), 17u);

  EXPECT_TRUE(gm->isConnect);
  EXPECT_FLOAT_EQ(gm->timeTenSec, -3.0f - kSettleFrame);  // the mark less the frame of the wait's last answer
  EXPECT_TRUE(gm->chikibamboni);
  EXPECT_EQ(Fired(ui->NewStartPanel, "on"), 1);
  EXPECT_TRUE(ui->NewStartPanel->gameObject().activeSelf());
  EXPECT_FALSE(ui->LoadServer->activeSelf());
  EXPECT_FALSE(ui->Oshibka->activeSelf());
  EXPECT_EQ(ui->RatingInMenu->text, "15 из 250");
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "301");  // place 15: outside the top ten
  EXPECT_EQ(ui->FirstPlaceScores->text, "900");
  EXPECT_EQ(ui->AtemmptsInMenu->text, "3 из 5");
  // The attempt counts are class-level fields, so they outlive this GameManager until
  // Engine::Reset clears them.
  EXPECT_EQ(GameManager::Attempts, 3);
  EXPECT_EQ(GameManager::AttemptsAdds, 2);
  EXPECT_EQ(GameManager::MaxAttemptsAdds, 3);
  EXPECT_EQ(gm->TimeForAttempts, 2500);
  EXPECT_NE(gm->temp7, nullptr);
}

TEST_F(GameManagerTest, FreshInstallRegistersANewIdentifierAndReusesItLater) {
  LaterLaunch();
  Frame();
  const auto registrations = hub.CallsTo("Registration");
  ASSERT_EQ(registrations.size(), 1u);
  // The record travels as JSON text inside a string argument, not as an object. Comparing the raw
  // text therefore also fixes the field order, the "0.0" and the explicit nulls.
  const std::string text = registrations[0].arguments.at(0).get<std::string>();
  const std::string guid = Prefs::GetString(GameManager::kGuidKey);
  // The usual text form of a GUID: 32 hexadecimal digits and 4 hyphens.
  ASSERT_EQ(guid.size(), 36u);
  EXPECT_EQ(text, R"({"guid":")" + guid + R"(","Name":"Player","Score":0.0,"City":null,"Number":null})");
  EXPECT_EQ(hub.CountOf("CheckUser"), 0u);
  for (const auto& call : hub.CallsTo("GetAttemps")) {
    EXPECT_EQ(RecordOf(call)["guid"], guid);
  }

  // The next launch recognises the same player.
  engine::Engine::Reset();
  // The same fake hub serves both launches. Without clearing, the first launch's Registration
  // would be counted against the second.
  hub.ClearCalls();
  Build();
  Frame();
  EXPECT_EQ(hub.CountOf("Registration"), 0u);
  ASSERT_EQ(hub.CountOf("CheckUser"), 1u);
  EXPECT_EQ(RecordOf(hub.CallsTo("CheckUser")[0])["guid"], guid);
  EXPECT_EQ(Prefs::GetString(GameManager::kGuidKey), guid);
}

TEST_F(GameManagerTest, AnIdentifierTheServerForgotIsRegisteredAgainWithTheBestScore) {
  const std::string guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  Prefs::SetString(GameManager::kGuidKey, guid);
  Prefs::SetInt(GameManager::kBestScoreKey, 77);
  // The answer is the text "false", not a JSON boolean.
  hub.Answer("CheckUser", "false");
  LaterLaunch();
  Frame();

  ASSERT_EQ(hub.CountOf("Registration"), 1u);
  const auto record = RecordOf(hub.CallsTo("Registration")[0]);
  // The stored identifier is kept and sent with the best score of 77, where a fresh install sends
  // a new identifier and zero.
  EXPECT_EQ(record["guid"], guid);
  EXPECT_EQ(record["Name"], "Player");
  EXPECT_EQ(record["Score"], 77.0);
  EXPECT_EQ(hub.Methods().front(), "CheckUser");
}

TEST_F(GameManagerTest, ServerThatNeverAnswersShowsTheErrorAfterTenSecondsAndRetryWorks) {
  // The start neither succeeds nor fails, so nothing but the countdown can end the wait.
  hub.ScriptStart(testsupport::FakeHubConnection::Outcome::Hold);
  LaterLaunch();
  RunFor(9.8f);
  EXPECT_FALSE(engine::Log::Contains(GameManager::kNoConnectionLog));
  EXPECT_TRUE(ui->LoadServer->activeSelf());

  // Brings the total to 10.3 seconds, just past the limit; the run above stopped at 9.8.
  RunFor(0.5f);
  EXPECT_TRUE(engine::Log::Contains(GameManager::kNoConnectionLog));
  EXPECT_TRUE(ui->Oshibka->activeSelf());
  EXPECT_FALSE(ui->LoadServer->activeSelf());
  const float stoppedAt = gm->timeTenSec;
  // The countdown stops a little below zero when time runs out. It must stay above -3, the mark
  // that stands for a connection that was made.
  EXPECT_LT(stoppedAt, 0.0f);
  EXPECT_GT(stoppedAt, -3.0f);
  RunFor(5.0f);
  // Exact equality is meant here: even one more frame of counting would change the value.
  EXPECT_EQ(gm->timeTenSec, stoppedAt);  // the countdown stands still

  gm->ResetTimetenSec();
  EXPECT_FALSE(ui->Oshibka->activeSelf());
  EXPECT_TRUE(ui->LoadServer->activeSelf());
  EXPECT_FLOAT_EQ(gm->timeTenSec, 10.0f);
  // Completes the start still held from the first attempt; the retry does not depend on that
  // attempt having failed.
  ASSERT_TRUE(hub.CompleteStart());
  Frame();
  EXPECT_TRUE(gm->chikibamboni);
  EXPECT_FALSE(ui->LoadServer->activeSelf());
  // The start of the first attempt, completed late, fetches nothing twice.
  EXPECT_EQ(hub.CountOf("GetTop10Scores"), 1u);
  EXPECT_EQ(hub.CountOf("Registration"), 1u);
}

TEST_F(GameManagerTest, RefusedStartIsLoggedAndRunsIntoTheErrorPanel) {
  hub.ScriptStart(testsupport::FakeHubConnection::Outcome::Fail, "Connection refused");
  LaterLaunch();
  Frame();
  // The refusal reaches the log within a frame, while the error panel is checked after the
  // countdown has run out.
  EXPECT_TRUE(engine::Log::Contains("Connection refused"));
  RunFor(10.5f);
  EXPECT_TRUE(engine::Log::Contains(GameManager::kNoConnectionLog));
  EXPECT_TRUE(ui->Oshibka->activeSelf());
  // No hub method may be called on a connection that never stood, not even Registration.
  EXPECT_TRUE(hub.Calls().empty());
}

TEST_F(GameManagerTest, ConnectionStandingAfterFourSecondsStopsTheCountdownAtTheMark) {
  hub.ScriptStart(testsupport::FakeHubConnection::Outcome::Hold);
  LaterLaunch();
  RunFor(4.0f);
  ASSERT_TRUE(hub.CompleteStart());
  Frame();
  EXPECT_FLOAT_EQ(gm->timeTenSec, -3.0f - kSettleFrame);  // the mark less the frame of the wait's last answer
  EXPECT_TRUE(gm->chikibamboni);
  // Takes the total to 14 seconds, past the original limit, so a countdown that had kept running
  // would have logged its error.
  RunFor(10.0f);
  EXPECT_FALSE(engine::Log::Contains(GameManager::kNoConnectionLog));
  EXPECT_FALSE(ui->Oshibka->activeSelf());
}

TEST_F(GameManagerTest, RefusedAccessShowsTheRatingClosedPanelAndNeverTheLostNotice) {
  hub.Answer("GetAccess", false);
  LaterLaunch();
  Frame();
  EXPECT_EQ(Fired(ui->ServerIsOff, "on"), 1);
  EXPECT_FALSE(ui->LoadServer->activeSelf());
  EXPECT_FALSE(gm->chikibamboni);
  EXPECT_EQ(Fired(ui->NewStartPanel, "on"), 0);

  // The connection is lost after access was refused. The rating-closed panel already covers this
  // case, so neither the notice nor the blocking canvas may appear over it.
  hub.Drop();
  Frames(5);
  EXPECT_EQ(Fired(ui->BedaSinternetom, "on"), 0);
  EXPECT_EQ(Fired(ui->BlockCanvas, "on"), 0);
}

TEST_F(GameManagerTest, AFailedCallInsideTheWaitOffersTheRetry) {
  // GetScore is answered before the menu opens, so its failure ends the wait with the error panel.
  // It fails once, which lets the retry below get through.
  hub.FailOnce("GetScore", "Hub error: store unavailable");
  LaterLaunch();
  Frame();
  EXPECT_TRUE(engine::Log::Contains("store unavailable"));
  EXPECT_TRUE(ui->Oshibka->activeSelf());
  EXPECT_FALSE(ui->LoadServer->activeSelf());
  EXPECT_FALSE(gm->chikibamboni);

  gm->ResetTimetenSec();
  Frame();
  EXPECT_TRUE(gm->chikibamboni);
  EXPECT_FALSE(ui->Oshibka->activeSelf());
}

TEST_F(GameManagerTest, AFailureAfterTheMenuOpenedLeavesTheMenuAsItIs) {
  // GetChampionshipStatus comes after the menu has opened, so unlike a failed GetScore it must not
  // bring up the error panel.
  hub.FailOnce("GetChampionshipStatus", "Hub error");
  LaterLaunch();
  Frame();
  EXPECT_TRUE(gm->chikibamboni);
  EXPECT_FALSE(ui->Oshibka->activeSelf());
}

TEST_F(GameManagerTest, PointsToPrizeCountsPlaceTenAsOutsideAtTheWaitButNotAtAReconnect) {
  // Place 10 is where the two paths differ. The wait counts it as outside the top ten and shows
  // 301, while a reconnect counts it as inside and shows 300. At place 11 a reconnect shows 301
  // too.
  hub.Answer("GetRating", 10);
  LaterLaunch();
  Frame();
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "301");

  hub.Drop();
  // A frame between the drop and the reconnect lets the manager notice the loss first.
  Frame();
  gm->Reconnect();
  Frame();
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "300");

  hub.Answer("GetRating", 11);
  hub.Drop();
  Frame();
  gm->Reconnect();
  Frame();
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "301");
}

TEST_F(GameManagerTest, TournamentNotStartedTextFollowsTheLanguageEveryFrame) {
  // A true answer means the tournament is off: it ends up in ChampionshipIsOff.
  hub.Answer("GetChampionshipStatus", true);
  LaterLaunch();
  Frame();
  ASSERT_TRUE(gm->ChampionshipIsOff);
  struct Case {
    bool russian;
    std::string text;
  };
  for (const Case& c : {Case{true, "Турнир нe начался"}, Case{false, "The tournament has not started"}}) {
    // The flag is changed directly and no language event is raised, so the new text can come only
    // from the per-frame update.
    shared::Statistic::Russian = c.russian;
    Frame();
    EXPECT_EQ(ui->TimerToDayZ->text, c.text);
    EXPECT_EQ(ui->TimerToDayZInTopTen->text, c.text);
  }
  // The "e" of "нe" is the Latin letter.
  EXPECT_NE(std::string(GameManager::kNotStartedRussian).find("н\x65 "), std::string::npos);

  // A win takes precedence over the not-started text, as ChampionshipIsOff is still true here. The
  // text is English because the last case above left Russian false.
  gm->WinnerYes = true;
  Frame();
  EXPECT_EQ(ui->TimerToDayZ->text, "Click here for get a free pizza");
  EXPECT_TRUE(ui->Pobeda->interactable);
}

TEST_F(GameManagerTest, MenuTimerShowsTheTournamentTimeSplitIntoDaysHoursMinutesSeconds) {
  MenuOpen();
  shared::Statistic::Russian = false;
  // In milliseconds: 86400000 + 3600000 + 60000 + 1000.
  gm->time = 90061000u;  // 1 day, 1 hour, 1 minute, 1 second
  Frame();
  EXPECT_EQ(ui->TimerToDayZ->text, "UNTIL THE FREE PIZZA LEFT \n1d, 1h, 1min, 1sec,");
  // The top-ten label drops the seconds and the trailing comma.
  EXPECT_EQ(ui->TimerToDayZInTopTen->text, "1d, 1h, 1min");
}

TEST_F(GameManagerTest, TickCountsTheTournamentDownAndNeverWrapsBelowZero) {
  MenuOpen();
  // The time is unsigned. It goes 2500, 1500, 500, and the next step has to stop at 0, because 500
  // - 1000 would wrap to a huge value.
  gm->time = 2500u;  // not a whole number of seconds
  Tick();
  EXPECT_EQ(gm->time, 1500u);
  Tick();
  EXPECT_EQ(gm->time, 500u);
  Tick();
  EXPECT_EQ(gm->time, 0u);  // not 4,294,966,796
  // The tick that reaches zero does not ask for a new period; that happens in a tick that starts
  // from zero, as in the next test.
  EXPECT_EQ(hub.CountOf("GetTime"), 0u);
  EXPECT_EQ(hub.CountOf("CheckWinner"), 3u);  // every tick
}

TEST_F(GameManagerTest, TickAtTheEndOfAPeriodRefreshesAndStartsFromZero) {
  MenuOpen();
  // Both stored scores are non-zero, so the zeros at the end show that the new period cleared
  // them.
  Prefs::SetInt(GameManager::kBestScoreKey, 40);
  Prefs::SetInt(GameManager::kAllScoreKey, 140);
  hub.Answer("GetScore", 140);
  hub.Answer("GetTime", 604800000u);
  hub.Answer("GetRating", 9);
  gm->time = 0;
  // Keeps the attempt clock above zero, so it makes no hub calls of its own and the exact list
  // below holds.
  gm->TimeForAttempts = 3000;
  Tick();

  const std::vector<std::string> expected = {"GetTime",  "GetRating", "CountUsers",
                                             "GetScore", "TOPScore",  "CheckWinner"};
  EXPECT_EQ(hub.Methods(), expected);
  // The new period is stored whole; the tick that fetched it does not take its own second off.
  EXPECT_EQ(gm->time, 604800000u);
  EXPECT_EQ(ui->BestRatingInMenu->text, "140");
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "300");  // place 9: inside the top ten
  EXPECT_EQ(Prefs::GetInt(GameManager::kBestScoreKey), 0);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 0);
}

TEST_F(GameManagerTest, AFailedTickEndsThatTickOnly) {
  MenuOpen();
  // CheckWinner runs before the attempt clock, so its failure skips the rest of that tick. The
  // timer must survive it: the following tick counts from 3000 to 2000.
  hub.FailOnce("CheckWinner", "Hub error");
  gm->TimeForAttempts = 3000;
  Tick();
  EXPECT_EQ(gm->TimeForAttempts, 3000);  // the attempt clock of that tick never ran
  Tick();
  EXPECT_EQ(gm->TimeForAttempts, 2000);
}

TEST_F(GameManagerTest, DroppedConnectionInTheMenuShowsTheNoticeOnceAndReconnectRestores) {
  MenuOpen();
  hub.Drop();
  // Several frames, because the loss is checked on every frame; check27 records that the notice is
  // up, so it is not fired again.
  Frames(5);
  EXPECT_EQ(Fired(ui->BedaSinternetom, "on"), 1);
  EXPECT_EQ(Fired(ui->BlockCanvas, "on"), 1);
  EXPECT_TRUE(ui->BedaSinternetom2->activeSelf());
  EXPECT_TRUE(gm->check27);

  // A score held on the device while the connection was down. The reconnect has to report it
  // through CheckRating.
  Prefs::SetInt(GameManager::kAllScoreKey, 260);
  hub.Answer("GetAttemps", 4);
  gm->Reconnect();
  Frame();
  EXPECT_EQ(Fired(ui->BedaSinternetom, "off"), 1);
  EXPECT_EQ(Fired(ui->BlockCanvas, "off"), 1);
  EXPECT_FALSE(ui->BedaSinternetom2->activeSelf());
  EXPECT_FALSE(gm->check27);
  ASSERT_EQ(hub.CountOf("CheckRating"), 1u);
  EXPECT_EQ(RecordOf(hub.CallsTo("CheckRating")[0])["Score"], 260.0);
  EXPECT_EQ(ui->AtemmptsInMenu->text, "4 из 5");
  EXPECT_EQ(hub.CountOf("Registration") + hub.CountOf("CheckUser"), 0u);  // not registered again
  // Further frames after the recovery show that the notice does not come back by itself.
  Frames(5);
  EXPECT_EQ(Fired(ui->BedaSinternetom, "on"), 1);
}

TEST_F(GameManagerTest, DroppedConnectionDuringARunShowsNothingUntilTheMenu) {
  MenuOpen();
  shared::Statistic::isGameStart = true;
  // The notice needs both conditions: no run in progress and the idle figure active. They are
  // restored one at a time below to show that the first alone is not enough.
  ui->ZumiIdle->SetActive(false);
  hub.Drop();
  Frames(5);
  EXPECT_EQ(Fired(ui->BedaSinternetom, "on"), 0);
  EXPECT_EQ(Fired(ui->BlockCanvas, "on"), 0);

  shared::Statistic::isGameStart = false;
  Frame();
  EXPECT_EQ(Fired(ui->BedaSinternetom, "on"), 0);  // the idle figure is not back yet
  ui->ZumiIdle->SetActive(true);
  Frame();
  EXPECT_EQ(Fired(ui->BedaSinternetom, "on"), 1);
}

TEST_F(GameManagerTest, ReconnectButtonIsLockedForFiveSecondsWhateverTheOutcome) {
  MenuOpen();
  hub.Drop();
  Frame();
  // A failing start is the harder case: the lock must still open by its own timer, without a
  // successful connection to release it.
  hub.ScriptStart(testsupport::FakeHubConnection::Outcome::Fail);
  gm->Reconnect();
  EXPECT_FALSE(ui->ReconnectButton->interactable);
  RunFor(4.8f);
  EXPECT_FALSE(ui->ReconnectButton->interactable);
  // Reaches 5.1 seconds after the tap; the check before it was at 4.8.
  RunFor(0.3f);
  EXPECT_TRUE(ui->ReconnectButton->interactable);
  EXPECT_EQ(Fired(ui->BedaSinternetom, "off"), 0);  // the notice stays
  EXPECT_TRUE(gm->check27);
}

TEST_F(GameManagerTest, DestructionStopsTheTimerAndTheConnectionAndLeavesNoHandlers) {
  MenuOpen();
  // Confirms that a handler was attached, so the zero below means it was removed. These events are
  // class-level and outlive the object, so a leftover handler would be called for a destroyed
  // GameManager.
  ASSERT_EQ(runner::Run::Death.Count(), 1u);
  engine::Destroy(gm->gameObject());
  Frame();
  EXPECT_EQ(hub.StopCount(), 1);
  EXPECT_EQ(runner::Run::Death.Count(), 0u);
  EXPECT_EQ(localisation::LangSystem::StartRus.Count(), 0u);
}

}  // namespace
}  // namespace gametest
