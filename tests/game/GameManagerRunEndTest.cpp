// The end of a run: the score kept on the phone and submitted encrypted, the
// refreshed place and points-to-prize, the result panel or the rate prompt,
// the top-ten sheet and the winner's form.

#include <string>

#include "audio/Clips.h"
#include "wire/PayloadCipher.h"
#include "tests/game/GameManagerFixture.h"

namespace gametest {
namespace {

using engine::Prefs;
using game::GameManager;

// Adds one driver for the whole death flow, EndRun, and a counter for the applause. Tests that go
// through several cases reset the engine and prefs and call MenuOpen again for each, because panel
// histories and stored scores would otherwise carry over.
class GameManagerRunEndTest : public GameManagerTest {
 protected:
  // A run of `points` that crashes at a check zone.
  // A run that has spent its attempt and moves; `duringTheRun` happens before its end.
  void EndRun(float points, const std::function<void()>& duringTheRun = {}) {
    // The run begins through the real restart flow, so the hub must answer its calls at once or
    // the assertion below fails.
    ui->RestartGame.Raise();
    Settle();
    ASSERT_TRUE(shared::Statistic::isGameStart);
    // Called after the attempt is spent and before the death, so a connection dropped here affects
    // the end of the run and not its start.
    if (duringTheRun) duringTheRun();
    // Clearing first and using a coefficient of 1 makes the final score exactly `points`.
    gm->GameScore.ResetScore();
    gm->GameScore.AddScore(points, 1.0f);
    // Drops the calls made by the restart, so later counts cover the end of this run alone.
    hub.ClearCalls();
    runner::Run::Death.Raise();
    Settle();
  }

  // The count runs on until audio->Clear(), which is why the looping tests clear it in each case.
  int Applause() const { return audio->PlayCount(std::string(audio::clips::Applause)); }
};

TEST_F(GameManagerRunEndTest, FirstRunOf120PointsOutsideTheTopTenIsARecordWithApplause) {
  MenuOpen();  // place 15 of 250, "TOPScore" 300
  EndRun(120.0f);

  EXPECT_EQ(Prefs::GetInt(GameManager::kBestScoreKey), 120);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 120);
  EXPECT_EQ(Prefs::GetInt(GameManager::kTotalScoreKey), 120);

  const auto submissions = hub.CallsTo("SetScore");
  // One run end submits the score twice, and both submissions must carry the same record score and
  // the same encrypted text.
  ASSERT_EQ(submissions.size(), 2u);
  const std::string encrypted = wire::EncryptString(kTestKey, "120");
  for (const auto& call : submissions) {
    const std::string record = call.arguments.at(0).get<std::string>();
    // Searched as raw text because the decimal part is being checked; once parsed, 120 and 120.0
    // compare equal.
    EXPECT_NE(record.find(R"("Score":120.0)"), std::string::npos) << record;
    // Comparing the encrypted text directly relies on EncryptString giving the same output for the
    // same key and input.
    EXPECT_EQ(call.arguments.at(1), encrypted);
  }
  EXPECT_EQ(wire::DecryptString(kTestKey, encrypted), "120");

  EXPECT_TRUE(ui->NewRecord);
  EXPECT_EQ(Fired(ui->ResultRecord, "on"), 1);
  EXPECT_EQ(Fired(ui->ResultRecordTop10, "on"), 0);
  EXPECT_EQ(Applause(), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kFirstDeathKey), 1);
  // The hub's 300 plus one, because place 15 lies outside the top ten.
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "301");

  EXPECT_TRUE(shared::Statistic::InRestartPanel);
  EXPECT_FALSE(shared::Statistic::isGameStart);
  EXPECT_EQ(shared::Statistic::Speed, 0.0f);
  EXPECT_FALSE(ui->House->activeSelf());
  EXPECT_TRUE(ui->Spruces->activeSelf());
  EXPECT_EQ(Fired(ui->ScoreZone, "on"), 1);
}

TEST_F(GameManagerRunEndTest, RecordInsideTheTopTenShowsTheTopTenPanelAndKeepsFirstDeath) {
  // With 100 points to the prize, a run of 120 passes the mark and gets the top-ten panel; against
  // the default 300 it would get the plain record panel. The first-death counter stays at 0 on
  // this path.
  hub.Answer("TOPScore", 100.0);
  hub.Answer("GetRating", 8);
  MenuOpen();
  EndRun(120.0f);
  EXPECT_EQ(Fired(ui->ResultRecordTop10, "on"), 1);
  EXPECT_EQ(Fired(ui->ResultRecord, "on"), 0);
  EXPECT_EQ(Applause(), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kFirstDeathKey), 0);
}

TEST_F(GameManagerRunEndTest, PlaceElevenAddsOneToThePointsToPrizePlaceTenDoesNot) {
  struct Case {
    int place;
    const char* pointsToPrize;
  };
  // The two places on either side of the limit: at place 10 the hub's 300 is shown as it is, at
  // place 11 it becomes 301.
  for (const Case& c : {Case{10, "300"}, Case{11, "301"}}) {
    SCOPED_TRACE(c.place);
    engine::Engine::Reset();
    Prefs::OpenInMemory();
    hub.Answer("GetRating", c.place);
    MenuOpen();
    EndRun(50.0f);
    EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, c.pointsToPrize);
    EXPECT_EQ(ui->PositionCountResult->text, std::to_string(c.place));
  }
}

TEST_F(GameManagerRunEndTest, ResultPanelFollowsTheStoredFirstDeath) {
  struct Case {
    int firstDeath;
    bool record;
    const char* panel;  // the one panel shown
    int firstDeathAfter;
    int applause;
  };
  // The counter steps from 0 to 1 and from 2 to 3 on a record, and from 3 to 4 when the rate
  // prompt takes the place of the result. At 2 without a record, and at 4, it stays put. A value
  // of 7 shows none of the four panels and is left unchanged.
  const Case cases[] = {
      {0, true, "ResultRecord", 1, 1}, {2, true, "ResultRecord", 3, 1}, {2, false, "Result", 2, 0},
      {3, false, "Ocenka", 4, 0},      {3, true, "Ocenka", 4, 0},       {4, true, "ResultRecord", 4, 1},
      {4, false, "Result", 4, 0},      {7, true, nullptr, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FirstDeath " << c.firstDeath
                                    << (c.record ? " record" : " no record"));
    engine::Engine::Reset();
    Prefs::OpenInMemory();
    Prefs::SetInt(GameManager::kFirstDeathKey, c.firstDeath);
    // A best of 500 makes the run of 80 no record, while a best of 0 makes the run of 120 one.
    // Both stay below the 300 points to the prize, so the top-ten panel is never expected here.
    hub.Answer("GetScore", c.record ? 0 : 500);  // the server's best decides the stored one at the wait
    MenuOpen();
    // Clears what the launch and the previous case played before the applause is counted.
    audio->Clear();
    EndRun(c.record ? 120.0f : 80.0f);
    for (engine::Animator* panel : {ui->Result, ui->ResultRecord, ui->ResultRecordTop10, ui->Ocenka}) {
      const bool expected = c.panel != nullptr && panel->gameObject().name == c.panel;
      EXPECT_EQ(Fired(panel, "on"), expected ? 1 : 0) << panel->gameObject().name;
    }
    EXPECT_EQ(Prefs::GetInt(GameManager::kFirstDeathKey), c.firstDeathAfter);
    EXPECT_EQ(Applause(), c.applause);
  }
}

TEST_F(GameManagerRunEndTest, AnsweringTheRatePromptShowsAResultWithApplause) {
  for (const bool record : {true, false}) {
    SCOPED_TRACE(record);
    engine::Engine::Reset();
    Prefs::OpenInMemory();
    Prefs::SetInt(GameManager::kFirstDeathKey, 3);
    MenuOpen();
    // Zero points is not a record even against a best of zero, so it stands for the run without
    // one.
    EndRun(record ? 120.0f : 0.0f);
    ASSERT_EQ(Fired(ui->Ocenka, "on"), 1);
    // Cleared after the prompt has appeared, so the applause counted below comes from
    // FirstOcenkaOff, with or without a record.
    audio->Clear();
    gm->FirstOcenkaOff();
    EXPECT_EQ(Fired(ui->ResultRecord, "on"), record ? 1 : 0);
    EXPECT_EQ(Fired(ui->Result, "on"), record ? 0 : 1);
    EXPECT_EQ(Fired(ui->ResultRecordTop10, "on"), 0);
    EXPECT_EQ(Applause(), 1);
  }
}

TEST_F(GameManagerRunEndTest, RunOfZeroPointsIsNoRecordAndSubmitsFirstOnlyWithABestOfZero) {
  MenuOpen();
  Prefs::SetInt(GameManager::kBestScoreKey, 50);
  Prefs::SetInt(GameManager::kAllScoreKey, 50);
  // With a best of 50 a run of zero skips the first submission and its CheckRating call. With a
  // best of 0, set further down, both are made and the count of SetScore goes from one to two.
  EndRun(0.0f);
  EXPECT_FALSE(ui->NewRecord);
  EXPECT_EQ(Fired(ui->Result, "on"), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 50);
  EXPECT_EQ(hub.CountOf("SetScore"), 1u);  // the second submission only
  EXPECT_EQ(hub.CountOf("CheckRating"), 0u);

  Prefs::SetInt(GameManager::kBestScoreKey, 0);
  EndRun(0.0f);
  EXPECT_EQ(hub.CountOf("SetScore"), 2u);
  EXPECT_EQ(hub.CountOf("CheckRating"), 1u);
}

TEST_F(GameManagerRunEndTest, RunEndingWithoutTheServerStillSavesAndShowsItsResult) {
  MenuOpen();
  // The hub goes away after the attempt is spent, so only the end of the run has to cope without
  // it.
  EndRun(120.0f, [this] { hub.Drop(); });
  EXPECT_TRUE(hub.Calls().empty());
  EXPECT_FALSE(hub.RejectedCalls().empty());  // tried, failed, logged
  EXPECT_EQ(Prefs::GetInt(GameManager::kBestScoreKey), 120);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 120);
  EXPECT_EQ(Prefs::GetInt(GameManager::kTotalScoreKey), 120);
  // No points-to-prize from the server: any record above 0 counts as top ten.
  EXPECT_EQ(Fired(ui->ResultRecordTop10, "on"), 1);
  EXPECT_EQ(Fired(ui->ScoreZone, "on"), 1);
  EXPECT_FALSE(shared::Statistic::isGameStart);
  EXPECT_FALSE(engine::Log::Lines().empty());
}

TEST_F(GameManagerRunEndTest, ConnectionLostAfterTheFirstCallsMakesNoSubmission) {
  MenuOpen();
  // Scripted after MenuOpen so that the launch is untouched. The answer itself still arrives with
  // a valid 3; it is the calls after it that find the connection gone.
  hub.Respond("GetAttemps", [this](const nlohmann::json&) {
    hub.SetState(net::HubConnectionState::Disconnected);  // drops right after this answer
    return testsupport::FakeHubConnection::Reply::Value(3);
  });
  EndRun(120.0f);
  EXPECT_EQ(hub.CountOf("SetScore"), 0u);
  // The points to the prize were not refreshed from the server, so the record of 120 is shown as a
  // top-ten one.
  EXPECT_EQ(Fired(ui->ResultRecordTop10, "on"), 1);
  EXPECT_EQ(Prefs::GetInt(GameManager::kAllScoreKey), 120);
}

TEST_F(GameManagerRunEndTest, QuestionOnScreenAtTheCrashClosesTheQuizZone) {
  MenuOpen();
  view->QuestinIsTrueOn();
  EndRun(30.0f);
  // The history is kept between runs, so the count still being 1 after the second run proves that
  // the zone was not closed again.
  EXPECT_EQ(Fired(ui->VictorineZone, "off"), 1);
  EXPECT_EQ(Fired(ui->Timer, "off"), 1);
  EXPECT_FALSE(view->QuestionIsOn);

  EndRun(30.0f);  // no question on screen any more
  EXPECT_EQ(Fired(ui->VictorineZone, "off"), 1);
}

TEST_F(GameManagerRunEndTest, BestScoreOnThePanelComesFromTheServer) {
  MenuOpen();
  hub.Answer("GetScore", 640);
  EndRun(40.0f);
  EXPECT_EQ(ui->BestRatingInMenu->text, "640");
  // A best score other than zero is asked for twice in one run end; the zero below is asked for
  // once.
  EXPECT_EQ(hub.CountOf("GetScore"), 2u);

  hub.Answer("GetScore", 0);
  EndRun(40.0f);
  EXPECT_EQ(ui->BestRatingInMenu->text, "0");
  EXPECT_EQ(hub.CountOf("GetScore"), 1u);
}

TEST_F(GameManagerRunEndTest, TopTenSheetReloads) {
  MenuOpen();
  // Whole scores are shown without decimals and a half keeps its digit; 910.5 is exact in a float,
  // so the text can be compared as it is.
  hub.Answer("GetTop10Scores", std::vector<float>{1000, 990, 980, 970, 960, 950, 940, 930, 920, 910.5f});
  gm->ResetTop10SheetScores();
  Settle();
  EXPECT_EQ(ui->FirstPlaceScores->text, "1000");
  EXPECT_EQ(ui->TenthPlaceScores->text, "910.5");
}

// ---- the winner's form ----

TEST_F(GameManagerRunEndTest, IncompleteWinnerFormMarksWhatIsMissingAndDoesNotAdvance) {
  MenuOpen();
  ui->Politic->isOn = false;
  ui->NameOfWinnerField->text = "Анна";
  ui->NumberOfWinnerField->text = "+7 900 000-00-00";
  ui->TownOfWinnerField->text = "";
  // Every missing part is marked in the same pass: the unticked policy and the empty town fire
  // their triggers, while the filled name and number do not.
  gm->SendButtonFirst();
  EXPECT_EQ(Fired(ui->SendPobeda, "Policity"), 1);
  EXPECT_EQ(Fired(ui->SendPobeda, "Town"), 1);
  EXPECT_EQ(Fired(ui->SendPobeda, "Name"), 0);
  EXPECT_EQ(Fired(ui->SendPobeda, "Number"), 0);
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "on"), 0);
  // One gap stops the whole form from being stored, even the name that was filled in.
  EXPECT_FALSE(Prefs::HasKey(GameManager::kNameKey));
}

TEST_F(GameManagerRunEndTest, WinnerFormSendsTheStoredContactsAndClosesTheClaim) {
  MenuOpen();
  gm->WinnerYes = true;
  // The button follows WinnerYes in the per-frame update, so a frame has to pass before it
  // changes.
  Frame();
  ASSERT_TRUE(ui->Pobeda->interactable);

  ui->Politic->isOn = true;
  ui->NameOfWinnerField->text = "Ann";
  ui->NumberOfWinnerField->text = "+7 900";
  ui->TownOfWinnerField->text = "Perm";
  gm->SendButtonFirst();
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "on"), 1);

  gm->PravkaButton();  // back to the entry page, then a corrected name
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "off"), 1);
  EXPECT_EQ(Fired(ui->SendPobeda, "on"), 1);
  // Quotes and a backslash would break a record glued together without escaping; the parse below
  // must give back the same name.
  ui->NameOfWinnerField->text = R"(Ann "Pizza" \ Lover)";
  gm->SendButtonFirst();

  gm->SendButton();
  Settle();
  const auto sent = hub.CallsTo("SetWinner");
  ASSERT_EQ(sent.size(), 1u);
  const auto winner = nlohmann::json::parse(sent[0].arguments.at(0).get<std::string>());
  EXPECT_EQ(winner["guid"], Prefs::GetString(GameManager::kGuidKey));
  EXPECT_EQ(winner["Name"], R"(Ann "Pizza" \ Lover)");
  EXPECT_EQ(winner["City"], "Perm");
  EXPECT_EQ(winner["Number"], "+7 900");
  EXPECT_FALSE(winner.contains("Score"));
  // One "off" came from going back to correct the name and the second from the successful send.
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "off"), 2);
  EXPECT_FALSE(gm->WinnerYes);
  Frame();
  EXPECT_FALSE(ui->Pobeda->interactable);

  // Later calls carry the winner's data until the app closes.
  gm->ResetTop10SheetScores();
  EndRun(10.0f);
  // EndRun clears the earlier calls, so the first GetAttemps belongs to the run end and shows the
  // city still being sent.
  EXPECT_EQ(RecordOf(hub.CallsTo("GetAttemps").at(0))["City"], "Perm");
}

TEST_F(GameManagerRunEndTest, FailedWinnerSendLeavesTheConfirmationOpen) {
  MenuOpen();
  gm->WinnerYes = true;
  Frame();
  hub.FailWith("SetWinner", "Hub error");
  gm->SendButton();
  Settle();
  // Closing the page and dropping the claim wait for the server's success, so after an error the
  // winner can send again.
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "off"), 0);
  EXPECT_TRUE(gm->WinnerYes);
  EXPECT_TRUE(ui->Pobeda->interactable);
}

}  // namespace
}  // namespace gametest
