// The screens of the real scene 0, used as a player uses them: taps by name on
// what is on screen, frames stepped, texts read back.
#include <gtest/gtest.h>

#include <string>

#include "engine/Animator.h"
#include "engine/InputField.h"
#include "engine/Prefs.h"
#include "game/GameManager.h"
#include "localisation/LangSystem.h"
#include "quiz/QuizView.h"
#include "scenes/CameraRig.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using N = scenes::InterfaceNames;
using shared::Statistic;
using testsupport::SceneFixture;

using testsupport::kAfterClick;

// Each test gets a new instance of this class from gtest, and with it its own `scene`. The ASSERT
// macros inside the void helpers leave only the helper, so after a failure there the test body
// still goes on to its next line.
class ScreensScenarioTest : public ::testing::Test {
 protected:
  void OpenMenu() {
    scene.PrepareLaterLaunch();
    // The half second afterwards gives the menu time to settle before a test reads texts or taps.
    // The first-launch test does without this helper, because it needs the launch that
    // PrepareLaterLaunch rules out.
    ASSERT_TRUE(scene.OpenMenu());
    scene.RunFor(0.5f);
  }
  screens::UIController& ui() { return *scene.uiController(); }
  bool CameraBehindTheRunner() {
    // Asks the rig which view it wants, not where the camera is, so the answer doesn't depend on
    // how far a camera move has got.
    return ui().MainCamera->gameObject().GetComponent<scenes::CameraRig>()->WantsRunView();
  }
  // The run-end flow has put up the score zone.
  bool RunEnded() { return Statistic::InRestartPanel && !ui().ScoreZone->IsInState("Hidden"); }
  // Plays a run to its end with a wrong first answer.
  void LoseARun() {
    ASSERT_TRUE(scene.StartRun());
    // An answer can be tapped only once a question is up, so this steps frames until the quiz view
    // says so, for at most 10 s of game time. The end of the run gets a longer limit, 30 s.
    ASSERT_TRUE(scene.RunUntil([this] { return scene.quizView()->QuestionIsOn; }, 10.0f));
    scene.RunFor(0.5f);
    ASSERT_TRUE(scene.TapAnswer(false));
    ASSERT_TRUE(scene.RunUntil([this] { return RunEnded(); }, 30.0f));
    ASSERT_TRUE(scene.WaitForResults());
  }

  SceneFixture scene;
};

TEST_F(ScreensScenarioTest, MenuShowsTheStandingAndPlayStartsARun) {
  OpenMenu();
  EXPECT_EQ(scene.TextOf("RatingInMenu"), "15 из 250");
  EXPECT_EQ(scene.TextOf("AtemmptsInMenu"), "5 из 5");
  EXPECT_EQ(scene.TextOf("timetoattemption"), "--:--");
  EXPECT_EQ(scene.TextOf("DoHalyavnoyPizzaCountInMenu"), "301");
  // The countdown's figures change as time passes, so only the fixed words at its start and end
  // are compared.
  const std::string timer = scene.RawTextOf("TimerToDayZ");
  EXPECT_TRUE(timer.starts_with("ДО БЕСПЛАТНОЙ ПИЦЦЫ ОСТАЛОСЬ \n") && timer.ends_with("сек,")) << timer;
  EXPECT_EQ(scene.TextOf("TimerToDayZInTopTen").find("сек"), std::string::npos);
  EXPECT_EQ(scene.TextOf("TapToPlay"), localisation::LangSystem::lng.TapToPlay);
  EXPECT_FALSE(scene.TextOf("TapToPlay").empty());
  // No win is scripted here, so the prize button must stay out of reach. The winner's form test
  // scripts CheckWinner as true and taps this same button.
  EXPECT_FALSE(scene.IsTappable("Pobeda"));
  EXPECT_FALSE(scene.IsTappable(N::RestartButton));

  ASSERT_TRUE(scene.StartRun());
  EXPECT_FALSE(scene.Find("ZumiIdle")->activeSelf());
  // Starting a run spends exactly one attempt at the hub; the menu alone spends none.
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 1u);
  scene.RunFor(0.5f);
  EXPECT_FALSE(scene.IsTappable(N::PlayButton));
  EXPECT_TRUE(ui().StartBack->IsInState("Hidden"));
}

TEST_F(ScreensScenarioTest, ARunEndsOnAResultPanelAndHomeGoesBackToTheMenu) {
  OpenMenu();
  LoseARun();
  EXPECT_TRUE(ui().Result->IsInState("Shown"));
  EXPECT_TRUE(ui().ScoreZone->IsInState("Shown"));
  // The only answer given was wrong, so the run earned no points.
  EXPECT_EQ(scene.TextOf("CurrentRatingInRestartMenuResult"), "0");
  EXPECT_TRUE(scene.IsTappable(N::RestartButton));
  EXPECT_FALSE(scene.IsTappable(N::PlayButton));

  ASSERT_TRUE(scene.Tap(N::HomeButton));
  // Read straight after the tap, before the 0.6 s are stepped: leaving the run-end state must not
  // wait for the panels to fade.
  EXPECT_FALSE(Statistic::InRestartPanel);
  scene.RunFor(0.6f);
  EXPECT_TRUE(scene.Find("ZumiIdle")->activeSelf());
  EXPECT_TRUE(ui().Result->IsInState("Hidden"));
  EXPECT_FALSE(CameraBehindTheRunner());
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
  EXPECT_FALSE(scene.IsTappable(N::RestartButton));
}

TEST_F(ScreensScenarioTest, TheCameraLooksDownTheTrackForEveryRunAndFacesTheBirdAtHome) {
  OpenMenu();
  EXPECT_FALSE(CameraBehindTheRunner());
  ASSERT_TRUE(scene.StartRun());
  EXPECT_TRUE(CameraBehindTheRunner()) << "the first run of a launch too";
  // The steps of LoseARun are written out from here because the camera has to be checked between
  // the start of the run and its end.
  ASSERT_TRUE(scene.RunUntil([this] { return scene.quizView()->QuestionIsOn; }, 10.0f));
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.TapAnswer(false));
  ASSERT_TRUE(scene.RunUntil([this] { return RunEnded(); }, 30.0f));
  ASSERT_TRUE(scene.WaitForResults());
  EXPECT_TRUE(CameraBehindTheRunner());
  ASSERT_TRUE(scene.Tap(N::RestartButton));
  scene.RunFor(1.5f);
  EXPECT_TRUE(CameraBehindTheRunner());
}

TEST_F(ScreensScenarioTest, RestartFromTheResultPanelSpendsAnAttemptAndRuns) {
  OpenMenu();
  LoseARun();
  ASSERT_TRUE(scene.Tap(N::RestartButton));
  // The restart is not instant, so the start flag is waited for, for up to 1 s, before the
  // attempts are counted.
  ASSERT_TRUE(scene.RunUntil([] { return Statistic::isGameStart; }, 1.0f));
  // One attempt for the run that was lost and one for the restart make two.
  EXPECT_EQ(scene.hub.CountOf("ReduceAttempt"), 2u);
  scene.RunFor(0.5f);
  EXPECT_TRUE(ui().ScoreZone->IsInState("Hidden"));
  EXPECT_FALSE(scene.IsTappable(N::RestartButton));
}

TEST_F(ScreensScenarioTest, RestartWithoutAttemptsOpensTheOutOfAttemptsPanel) {
  OpenMenu();
  LoseARun();
  // Both the game's own count and the hub's next answer are set to zero, so asking the hub again
  // can't hand back an attempt.
  game::GameManager::Attempts = 0;
  scene.hub.Answer("GetAttemps", 0);
  ASSERT_TRUE(scene.Tap(N::RestartButton));
  // Stops just short of the 0.6 s at which the panel opens, to show that it isn't up early. The
  // next 0.45 s bring the total to 1 s.
  scene.RunFor(0.55f);
  EXPECT_TRUE(ui().Attempts->IsInState("Hidden"));
  scene.RunFor(0.45f);  // opened at 0.6 s, faded in by 1 s
  EXPECT_TRUE(ui().Attempts->IsInState("Shown"));
  EXPECT_TRUE(scene.IsTappable("WatchAdd"));
  EXPECT_FALSE(scene.IsTappable(N::HomeButton));
  ASSERT_TRUE(scene.Tap(N::AttemptsCloseButton));  // after a run: back to the menu
  scene.RunFor(0.6f);
  EXPECT_TRUE(scene.Find("ZumiIdle")->activeSelf());
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
}

TEST_F(ScreensScenarioTest, TheFirstLaunchWaitsForTheGreetingsButton) {
  scene.ScriptNoQuestionDownload();
  // Loads the scene directly, not through OpenMenu, so the greeting is still waiting for its
  // button.
  scene.Load();
  scene.RunFor(0.5f);
  // The hub connection is not started until the greeting is confirmed.
  EXPECT_EQ(scene.hub.StartCount(), 0);
  EXPECT_TRUE(scene.IsTappable(N::PrivetFirstButton));
  EXPECT_FALSE(scene.IsTappable(N::PlayButton));  // the greeting covers the menu
  ASSERT_TRUE(scene.Tap(N::PrivetFirstButton));
  // The second tap must be refused; together with the start count of 1 below, this shows that a
  // double tap can't start the connection twice.
  EXPECT_FALSE(scene.Tap(N::PrivetFirstButton));
  EXPECT_EQ(scene.hub.StartCount(), 1);
  // The play button is checked only after the game manager has set this flag, which may take some
  // frames after the greeting is closed.
  ASSERT_TRUE(scene.RunUntil([this] { return scene.gameManager()->chikibamboni; }, 5.0f));
  scene.RunFor(0.5f);
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
}

TEST_F(ScreensScenarioTest, TopTenSheetFromTheDrawerWithItsRefreshCooldown) {
  OpenMenu();
  ASSERT_TRUE(scene.TapInTurn({N::MoreButton, N::RatingButton}));
  EXPECT_TRUE(ui().Top10Sheet->IsInState("Shown"));
  EXPECT_EQ(scene.TextOf("FirstPlaceScores"), "900");
  EXPECT_EQ(scene.TextOf("TenthPlaceScores"), "300");
  EXPECT_FALSE(scene.IsTappable(N::PlayButton));
  EXPECT_EQ(scene.analytics().Names().back(), "ZumiRating");

  // The list has been fetched already by now, so the count is taken as a baseline and the refresh
  // must add exactly one to it.
  const auto fetches = scene.hub.CountOf("GetTop10Scores");
  // Two scores instead of a full list: the first place goes from 900 to 950, and the third, which
  // has no score now, must show a dash instead of its old value.
  scene.hub.Answer("GetTop10Scores", nlohmann::json::array({950.0, 800.0}));
  ASSERT_TRUE(scene.Tap(N::RefreshButton));
  scene.RunFor(0.1f);  // the hub's answer comes in a later frame
  EXPECT_EQ(scene.hub.CountOf("GetTop10Scores"), fetches + 1);
  EXPECT_EQ(scene.TextOf(N::RefreshCaption), "Обновить(9)");
  EXPECT_EQ(scene.TextOf("FirstPlaceScores"), "950");
  EXPECT_EQ(scene.TextOf("ThirdPlaceScores"), "-");
  EXPECT_FALSE(scene.Tap(N::RefreshButton));
  // With the 0.1 s above this makes 10.1 s since the tap, just past the cooldown, so the caption
  // loses its counter and the button works again.
  scene.RunFor(10.0f);
  EXPECT_EQ(scene.TextOf(N::RefreshCaption), "Обновить");
  EXPECT_TRUE(scene.IsTappable(N::RefreshButton));

  ASSERT_TRUE(scene.Tap(N::Top10CloseButton));
  scene.RunFor(kAfterClick);
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
}

TEST_F(ScreensScenarioTest, TheLanguagePanelSwitchesEveryTextToEnglish) {
  OpenMenu();
  ASSERT_TRUE(scene.TapInTurn({N::MoreButton, N::LanguageButton, N::EnglishButton}));
  EXPECT_EQ(engine::Prefs::GetString("Language"), "en_EN");
  EXPECT_FALSE(Statistic::Russian);
  // This compares with the table now in use, which would also hold if the language had never
  // changed. The literal "Rules" below is what proves the text is English.
  EXPECT_EQ(scene.TextOf("TapToPlay"), localisation::LangSystem::lng.TapToPlay);
  EXPECT_EQ(scene.TextOf("Rules2"), "Rules");
  EXPECT_EQ(scene.RawTextOf("RulesCount"), screens::UIController::EnglishRulesText);
  ASSERT_TRUE(scene.Tap(N::LanguageOkButton));
  scene.RunFor(kAfterClick);
  // The standing is put together from numbers and a word, so it must be built again for the new
  // language: "15 из 250" becomes "15 from 250".
  EXPECT_EQ(scene.TextOf("RatingInMenu"), "15 from 250");
  // The first language choice brings the greeting back, with the menu off
  // below it (the click's lock used to turn the menu on again under it).
  EXPECT_FALSE(scene.IsTappable(N::PlayButton));
  ASSERT_TRUE(scene.Tap(N::PrivetFirstButton));
  scene.RunFor(kAfterClick);
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
}

TEST_F(ScreensScenarioTest, TheInfoAndRulesPanels) {
  OpenMenu();
  ASSERT_TRUE(scene.TapInTurn({N::MoreButton, N::InfoButton}));
  EXPECT_TRUE(ui().InfoPanel->IsInState("Shown"));
  EXPECT_EQ(scene.TextOf("Info1"), localisation::LangSystem::lng.Info1);
  ASSERT_TRUE(scene.Tap(N::RulesButton));
  scene.RunFor(kAfterClick);
  EXPECT_TRUE(ui().Rules->IsInState("Shown"));
  // The rules replace the information panel instead of lying over it, so closing them has to bring
  // that panel back.
  EXPECT_TRUE(ui().InfoPanel->IsInState("Hidden"));
  EXPECT_EQ(scene.RawTextOf("RulesCount"), screens::UIController::RussianRulesText);
  ASSERT_TRUE(scene.Tap(N::RulesOkButton));  // back to the information panel, not the menu
  scene.RunFor(kAfterClick);
  EXPECT_TRUE(ui().InfoPanel->IsInState("Shown"));
  EXPECT_FALSE(scene.IsTappable(N::PlayButton));
  ASSERT_TRUE(scene.Tap(N::InfoCloseButton));
  scene.RunFor(kAfterClick);
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
}

TEST_F(ScreensScenarioTest, TheWinnersFormMarksWhatIsMissingAndSendsWhatWasConfirmed) {
  // Scripted before the menu opens, so that the win is already known when the menu's texts are
  // read.
  scene.hub.Answer("CheckWinner", true);
  OpenMenu();
  EXPECT_EQ(scene.TextOf("TimerToDayZ"), "Нажмите сюда для получения бесплатной пиццы");
  ASSERT_TRUE(scene.Tap("Pobeda"));
  scene.RunFor(0.5f);
  const engine::Animator& entry = *ui().SendPobeda;
  ASSERT_TRUE(entry.IsInState("Shown"));

  // The toggle off and every field filled: only the policy is marked.
  ASSERT_TRUE(scene.Type("NameOfWinnerField", "Аня"));
  ASSERT_TRUE(scene.Type("TownOfWinnerField", "Казань"));
  ASSERT_TRUE(scene.Type("NumberOfWinnerField", "+79000000000"));
  ASSERT_TRUE(scene.Tap(N::SendButtonFirst));
  EXPECT_EQ(entry.TriggerCount("Policity"), 1);
  // Trigger counts can't be negative, so a sum of zero means that none of the three fields was
  // marked.
  EXPECT_EQ(entry.TriggerCount("Name") + entry.TriggerCount("Town") + entry.TriggerCount("Number"), 0);
  EXPECT_EQ(ui().SendPobedaSecond->TriggerCount("on"), 0);
  scene.RunFor(0.1f);
  EXPECT_EQ(scene.Find(N::PolicityMark)->GetComponent<engine::Animator>()->currentState(), "Flash");

  // The toggle on and the town empty: only the town is marked.
  ASSERT_TRUE(scene.Tap("Politic"));
  ASSERT_TRUE(scene.Type("TownOfWinnerField", ""));
  ASSERT_TRUE(scene.Tap(N::SendButtonFirst));
  EXPECT_EQ(entry.TriggerCount("Town"), 1);
  // The counts add up over the whole test. Still 1 here means that the second send did not mark
  // the policy again.
  EXPECT_EQ(entry.TriggerCount("Policity"), 1);
  EXPECT_EQ(ui().SendPobedaSecond->TriggerCount("on"), 0);

  // Complete: the confirmation page repeats the values; edit goes back with them.
  ASSERT_TRUE(scene.Type("TownOfWinnerField", "Казань"));
  ASSERT_TRUE(scene.Tap(N::SendButtonFirst));
  scene.RunFor(0.5f);
  EXPECT_TRUE(ui().SendPobedaSecond->IsInState("Shown"));
  EXPECT_EQ(scene.TextOf("TownOfWinner"), "Казань");
  ASSERT_TRUE(scene.Tap(N::PravkaButton));
  scene.RunFor(0.5f);
  EXPECT_TRUE(entry.IsInState("Shown"));
  EXPECT_EQ(ui().NameOfWinnerField->text, "Аня");
  // A different town from the one confirmed before, so the saved and sent values below can't come
  // from the first pass through the form.
  ASSERT_TRUE(scene.Type("TownOfWinnerField", "Самара"));
  ASSERT_TRUE(scene.Tap(N::SendButtonFirst));
  scene.RunFor(0.5f);
  EXPECT_EQ(engine::Prefs::GetString("Town"), "Самара");

  ASSERT_TRUE(scene.Tap(N::SendButton));
  scene.RunFor(0.5f);
  // An ASSERT, because the next line reads the first call and needs it to exist.
  ASSERT_EQ(scene.hub.CountOf("SetWinner"), 1u);
  // Searches the dumped arguments as text, so the check doesn't depend on where in them the town
  // stands. By default dump() leaves non-ASCII letters unescaped, so the Cyrillic name can be
  // found as it is.
  EXPECT_NE(scene.hub.CallsTo("SetWinner")[0].arguments.dump().find("Самара"), std::string::npos);
  EXPECT_TRUE(ui().SendPobedaSecond->IsInState("Hidden"));
  EXPECT_FALSE(scene.IsTappable("Pobeda"));
  EXPECT_TRUE(scene.IsTappable(N::PlayButton));
}

}  // namespace
