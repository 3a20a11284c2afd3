// The flows between the menu and a run: their checks, the timed routines and
// their waits (stepped frames), the out-of-attempts panel, the first launch and
// the reward video's canvas.

#include <gtest/gtest.h>

#include "UIControllerFixture.h"
#include "analytics/AnalyticsRecorder.h"
#include "analytics/AnalyticsSink.h"
#include "analytics/FacebookManager.h"
#include "analytics/SocialEvents.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/VideoPlayer.h"

namespace screenstest {
namespace {

using net::HubConnectionState;
using shared::Statistic;

// The steps add up from the call: nothing at 0.45 s, the event by 0.55 s, the house still there at
// 1.65 s and hidden by 1.8 s. The start itself hides the idle figure, while the house stays over a
// second longer.
TEST_F(UIControllerTest, StartWithAttemptsRaisesStartGameHalfASecondLaterAndHidesTheHouseAfterMore) {
  game::GameManager::Attempts = 3;
  ui->StartAfterVersionCheck();
  RunFor(0.45f);
  EXPECT_EQ(startGames, 0);
  EXPECT_TRUE(zumiIdle->activeSelf());
  RunFor(0.1f);
  EXPECT_EQ(startGames, 1);
  EXPECT_FALSE(zumiIdle->activeSelf());
  EXPECT_EQ(Fired(ui->MainCamera, "Menu"), 1);
  EXPECT_EQ(Fired(ui->StartBack, "off"), 1);
  // The menu stops taking taps once the run is on its way, so a second start cannot be pressed.
  EXPECT_FALSE(ui->CanvasStartBack->interactable);
  EXPECT_TRUE(house->activeSelf());
  RunFor(1.1f);
  EXPECT_TRUE(house->activeSelf());
  RunFor(0.15f);
  EXPECT_FALSE(house->activeSelf());
}

// The panel must be closed at 0.55 s and open at 0.65 s. Until then nothing has been fired on it.
TEST_F(UIControllerTest, StartWithNoAttemptsOpensTheOutOfAttemptsPanelAfterSixTenths) {
  game::GameManager::Attempts = 0;
  ui->StartAfterVersionCheck();
  RunFor(0.55f);
  EXPECT_EQ(Fired(ui->Attempts, "on"), 0);
  RunFor(0.1f);
  EXPECT_EQ(Fired(ui->Attempts, "on"), 1);
  EXPECT_FALSE(ui->CanvasStartBack->interactable);
  EXPECT_FALSE(ui->CanvasScoreZone->interactable);
  EXPECT_FALSE(ui->CanvasVictorineZone->interactable);
  EXPECT_FALSE(ui->AttempsIs);  // the timed opening leaves the flag alone
  // Another second of frames shows that no delayed start follows the panel.
  RunFor(1.0f);
  EXPECT_EQ(startGames, 0);
}

// With a connection and attempts left, the restart waits half a second, raises RestartGame once
// and then lets WaitRun put the track objects right.
TEST_F(UIControllerTest, RestartConnectedRunsTheRestartRoutines) {
  game::GameManager::Attempts = 2;
  Connection(true, HubConnectionState::Connected);
  // Opens the top-ten panel so that the restart has something to close; both its trigger and its
  // flag are checked below.
  ui->ResultRecordTopTenOn();
  ui->RestartTheGame();
  RunFor(0.45f);
  EXPECT_EQ(restartGames, 0);
  RunFor(0.1f);
  EXPECT_EQ(restartGames, 1);
  EXPECT_EQ(backToMenus, 0);
  EXPECT_FALSE(Statistic::isGameStart);  // the game controller's restart sets it once the attempt is spent
  EXPECT_EQ(Played(ui->MainCamera, "MainCameraBlaBla"), 1);
  EXPECT_EQ(Fired(ui->ScoreZone, "off"), 1);
  EXPECT_FALSE(ui->CanvasScoreZone->interactable);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
  EXPECT_EQ(Fired(ui->ResultRecordTop10, "off"), 1);
  EXPECT_FALSE(ui->ResultRecordTop10Yes);
  // WaitRun, half a second after the restart routine.
  spruces->SetActive(true);
  house->SetActive(false);
  // 0.55 s have passed, so this reaches 0.9 s, just before WaitRun acts at about 1.0 s. The next
  // 0.15 s go past it. Spruces and house were set the wrong way round by hand, so the swap is
  // visible.
  RunFor(0.35f);
  EXPECT_TRUE(spruces->activeSelf());
  RunFor(0.15f);
  EXPECT_FALSE(spruces->activeSelf());
  EXPECT_TRUE(house->activeSelf());
  EXPECT_EQ(Played(runnerAnimator, "Ride"), 1);
}

// Without a live connection a restart becomes a return to the menu, even with attempts left. The
// lines before the call put the state as a finished run leaves it, the opposite of what is
// expected afterwards.
TEST_F(UIControllerTest, RestartDisconnectedGoesAllTheWayBackToTheMenu) {
  game::GameManager::Attempts = 2;
  Connection(true, HubConnectionState::Disconnected);
  Statistic::InRestartPanel = true;
  zumiIdle->SetActive(false);
  firstVopros->SetActive(false);
  ui->CanvasScoreZone->interactable = true;
  ui->RestartTheGame();
  // Raised within the call itself, before any frame is stepped. The camera move and the idle
  // figure come later, by 0.35 s and 0.55 s.
  EXPECT_EQ(backToMenus, 1);
  EXPECT_EQ(Fired(ui->ScoreZone, "off"), 1);
  EXPECT_FALSE(ui->CanvasScoreZone->interactable);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);  // without it nothing of the menu can be tapped
  EXPECT_FALSE(Statistic::InRestartPanel);   // a reward video from the menu starts a run
  EXPECT_TRUE(firstVopros->activeSelf());
  EXPECT_EQ(Fired(ui->Result, "off"), 1);
  RunFor(0.35f);
  EXPECT_EQ(Played(ui->MainCamera, "ToHomeCamera"), 1);
  RunFor(0.2f);
  EXPECT_TRUE(zumiIdle->activeSelf());
  EXPECT_EQ(Played(runnerAnimator, "Ride"), 1);
  RunFor(1.0f);
  // More than 1.5 s after the call, well beyond the half-second wait of a real restart, none has
  // come.
  EXPECT_EQ(restartGames, 0);
}

TEST_F(UIControllerTest, RestartDoesNothingWhileTheConnectionIsNeitherThereNorGoneAndSkipsChecksWithoutOne) {
  game::GameManager::Attempts = 2;
  // No connection object yet: both connection checks are skipped.
  Connection(false);
  // There are attempts, so the check for none does not apply either, and the call ends without any
  // effect.
  ui->RestartTheGame();
  RunFor(1.5f);
  EXPECT_EQ(restartGames + backToMenus, 0);
  EXPECT_EQ(Fired(ui->Attempts, "on"), 0);
  // Without attempts the third check still applies.
  game::GameManager::Attempts = 0;
  ui->RestartTheGame();
  // The same delay of about six tenths as when a start finds no attempts.
  RunFor(0.65f);
  EXPECT_EQ(Fired(ui->Attempts, "on"), 1);
  EXPECT_EQ(Fired(ui->ScoreZone, "off"), 1);
  // Still zero after both calls: opening the panel replaces the restart and does not accompany it.
  EXPECT_EQ(restartGames + backToMenus, 0);
}

// This variant leaves out the score zone's closing animation but still blocks its taps. The
// connected case comes first, then the same call with the connection lost.
TEST_F(UIControllerTest, SecondVersionRestartKeepsTheScoreZone) {
  game::GameManager::Attempts = 1;
  Connection(true, HubConnectionState::Connected);
  ui->ResultRecordTop10Yes = true;
  ui->CanvasScoreZone->interactable = true;
  ui->RestartTheGameSecondVersion();
  // Pressed again before the routine ran: nothing more.
  ui->RestartTheGameSecondVersion();
  RunFor(0.55f);
  // Two presses, one restart: the second call must not start another routine while the first is
  // waiting.
  EXPECT_EQ(restartGames, 1);
  EXPECT_EQ(Fired(ui->ScoreZone, "off"), 0);
  EXPECT_FALSE(ui->CanvasScoreZone->interactable);  // nothing on it is pressed while the run comes back
  EXPECT_FALSE(ui->ResultRecordTop10Yes);

  Connection(true, HubConnectionState::Disconnected);
  // The earlier restart has finished, so this press is accepted again and takes the way back to
  // the menu.
  ui->RestartTheGameSecondVersion();
  EXPECT_EQ(backToMenus, 1);
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);
}

// The panels are tried in a fixed order: top-ten record, then plain record, then plain result.
// Each call closes the first that applies, so three calls in a row walk through all three.
TEST_F(UIControllerTest, BackToTheMenuAfterATopTenRecordHidesOnlyThatPanel) {
  Statistic::InRestartPanel = true;
  // Set together with the top-ten flag on purpose, to show that the top-ten panel takes
  // precedence.
  ui->NewRecord = true;
  ui->ResultRecordTopTenOn();
  ASSERT_TRUE(ui->ResultRecordTop10Yes);
  ui->BackToTheMenu();
  EXPECT_FALSE(Statistic::InRestartPanel);
  EXPECT_EQ(backToMenus, 1);
  EXPECT_EQ(Fired(ui->ResultRecordTop10, "off"), 1);
  EXPECT_EQ(Fired(ui->ResultRecord, "off"), 0);
  EXPECT_EQ(Fired(ui->Result, "off"), 0);
  // Clearing this flag is what lets the next call reach the plain record.
  EXPECT_FALSE(ui->ResultRecordTop10Yes);
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
  // A plain record closes the record panel; no record closes the plain one.
  ui->BackToTheMenu();
  EXPECT_EQ(Fired(ui->ResultRecord, "off"), 1);
  // Changed by hand, because the call above leaves the record flag set and would close the record
  // panel again.
  ui->NewRecord = false;
  ui->BackToTheMenu();
  EXPECT_EQ(Fired(ui->Result, "off"), 1);
}

// The idle figure decides what closing the panel means. While it is visible the player is in the
// menu and just gets it back; while it is hidden a run has ended and the full return to the menu
// follows.
TEST_F(UIControllerTest, ClosingTheOutOfAttemptsPanel) {
  // In the menu: the menu takes taps again and nothing is raised.
  ui->AttemptsOn();
  EXPECT_TRUE(ui->AttempsIs);
  EXPECT_FALSE(ui->CanvasStartBack->interactable);
  ui->AttemptsOff();
  EXPECT_FALSE(ui->AttempsIs);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
  EXPECT_EQ(Fired(ui->Attempts, "off"), 1);
  // Steps past all the waits of a return, so a late BackToMenu would be caught.
  RunFor(1.0f);
  EXPECT_EQ(backToMenus, 0);

  // After a run (the idle figure hidden): back to the menu.
  zumiIdle->SetActive(false);
  firstVopros->SetActive(false);
  ui->AttemptsOn();
  ui->AttemptsOff();
  // The event comes at once; the camera and the idle figure follow within the 0.55 s stepped
  // below.
  EXPECT_EQ(backToMenus, 1);
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);
  EXPECT_TRUE(firstVopros->activeSelf());
  RunFor(0.55f);
  EXPECT_TRUE(zumiIdle->activeSelf());
  EXPECT_EQ(Played(ui->MainCamera, "ToHomeCamera"), 1);
}

// The first press starts the connection, closes the greeting, opens the start panel and frees the
// menu. The button then stops taking taps, so a quick second press cannot start the connection
// again.
TEST_F(UIControllerTest, TheGreetingsButtonStartsTheConnectionOnce) {
  ui->PrivetFirstOn();
  EXPECT_FALSE(ui->CanvasStartBack->interactable);
  EXPECT_TRUE(engine::UI::Tap(scenes::InterfaceNames::PrivetFirstButton));
  EXPECT_FALSE(engine::UI::Tap(scenes::InterfaceNames::PrivetFirstButton));
  EXPECT_EQ(hub.StartCount(), 1);
  EXPECT_TRUE(game->hasConnection);
  EXPECT_EQ(Fired(ui->PrivetFirst, "off"), 1);
  EXPECT_EQ(Fired(ui->NewStartPanel, "on"), 1);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
}

// The stored number steers this: at 1, closing the language panel brings the greeting back and
// stores 2; at 2, it just closes.
TEST_F(UIControllerTest, LanguagePanelShowsTheGreetingOnlyOnTheFirstCloseWithALiveButton) {
  // The first launch: the greeting, its button pressed, then the language panel.
  engine::Prefs::SetInt("FirstLanguageInTheGame", 1);
  ui->PrivetFirstOn();
  ASSERT_TRUE(engine::UI::Tap(scenes::InterfaceNames::PrivetFirstButton));
  ui->LanguageOn();
  ui->LanguageOff();
  // One from PrivetFirstOn and one from LanguageOff. The button was used up by the first tap, so
  // showing the greeting again has to make it work once more, or the player would be stuck on it.
  EXPECT_EQ(Fired(ui->PrivetFirst, "on"), 2);
  EXPECT_TRUE(engine::UI::Tap(scenes::InterfaceNames::PrivetFirstButton));  // the way out works
  // The second press closes the greeting without starting a second connection.
  EXPECT_EQ(hub.StartCount(), 1);
  EXPECT_EQ(engine::Prefs::GetInt("FirstLanguageInTheGame"), 2);
  EXPECT_EQ(Fired(ui->LanguagePanel, "off"), 1);
  ui->LanguageOn();
  ui->LanguageOff();
  EXPECT_EQ(Fired(ui->PrivetFirst, "on"), 2);
  EXPECT_EQ(Fired(ui->LanguagePanel, "off"), 2);
}

// The drawer can fold in two ways: by its own button, with the ButtonOff trigger, or because a
// panel opens, with the off trigger of the whole menu. The flag must be false after both.
TEST_F(UIControllerTest, DrawerTogglesAndFoldsWhenAPanelOpens) {
  engine::GameObject* drawer = engine::GameObject::Find(scenes::InterfaceNames::Drawer);
  ASSERT_NE(drawer, nullptr);
  EXPECT_FALSE(engine::UI::Tap(scenes::InterfaceNames::InfoButton));  // folded: out of reach
  ui->MoreButtonOn();
  EXPECT_TRUE(ui->MoreButtonBool);
  EXPECT_EQ(Fired(ui->StartBack, "ButtonOn"), 1);
  // Gives the drawer time to unfold, since its buttons cannot be tapped before they are in reach.
  RunFor(0.3f);
  EXPECT_TRUE(engine::UI::Tap(scenes::InterfaceNames::InfoButton));
  EXPECT_FALSE(ui->MoreButtonBool);
  EXPECT_EQ(Fired(ui->InfoPanel, "on"), 1);
  EXPECT_EQ(Fired(ui->StartBack, "off"), 1);
  ui->InfoButtonOff();
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);
  ui->MoreButtonOn();
  ui->MoreButtonOn();
  EXPECT_FALSE(ui->MoreButtonBool);
  // Exactly one, from the second press of the drawer button; the fold caused by the info panel did
  // not use this trigger.
  EXPECT_EQ(Fired(ui->StartBack, "ButtonOff"), 1);
}

// Adds recorders for the two analytics services, so a test can see what each one was told about a
// watched video.
class UIControllerVideoTest : public UIControllerTest {
 protected:
  void SetUp() override {
    // The base comes first because it resets the engine; the manager object created below would
    // not outlive a reset.
    UIControllerTest::SetUp();
    analytics::AnalyticsSinks::Clear();
    analytics::AnalyticsSinks::Add(analytics::Service::Mobile, mobile);
    analytics::AnalyticsSinks::Add(analytics::Service::Social, social);
    analytics::SocialEvents::SetShared(client);
    engine::GameObject::Create("FacebookManager").AddComponent<analytics::FacebookManager>();
  }
  void TearDown() override {
    // The base removes the scene objects first. The instance pointer, the sinks and the shared
    // client are static, so they are cleared by hand to keep them from reaching the next test.
    UIControllerTest::TearDown();
    analytics::FacebookManager::Instance = nullptr;
    analytics::AnalyticsSinks::Clear();
    analytics::SocialEvents::SetShared(nullptr);
  }
  // Opens the canvas, starts the video and steps the frames, leaving it open so the caller decides
  // when to close it.
  void Watch(float seconds) {
    ui->CanvasWithVideoOn();
    ui->PlayVideo();
    RunFor(seconds);
  }
  // A new fixture object is made for each test, so the recorded names start empty.
  std::shared_ptr<analytics::AnalyticsRecorder> mobile = std::make_shared<analytics::AnalyticsRecorder>();
  std::shared_ptr<analytics::AnalyticsRecorder> social = std::make_shared<analytics::AnalyticsRecorder>();
  std::shared_ptr<analytics::SinkSocialEvents> client = std::make_shared<analytics::SinkSocialEvents>();
};

// The steps end at 9.0, 9.95 and 10.05 s, so the limit of 10 s is crossed in the last one.
TEST_F(UIControllerVideoTest, TheCloseButtonShowsInTheFirstFrameAfterTenSeconds) {
  Watch(9.0f);
  EXPECT_TRUE(ui->videoPlayer->isPlaying());
  EXPECT_FALSE(ui->ButtonOfCLoseAdd->activeSelf());
  RunFor(0.95f);
  EXPECT_FALSE(ui->ButtonOfCLoseAdd->activeSelf());
  EXPECT_FALSE(ui->buttonOff);
  RunFor(0.1f);  // past 10 s
  EXPECT_TRUE(ui->ButtonOfCLoseAdd->activeSelf());
  EXPECT_TRUE(ui->buttonOff);
  EXPECT_EQ(Fired(ui->Attempts, "off"), 1);
  RunFor(1.0f);
  // Another second later the count is still 1: buttonOff marks the reveal as done, so it does not
  // repeat each frame.
  EXPECT_EQ(Fired(ui->Attempts, "off"), 1);
}

TEST_F(UIControllerVideoTest, ClosingTheVideoTurnsTheSoundOnReportsAndStartsFromTheMenu) {
  // Starts from a stored mute. Closing the video stores 0 and restores the volume, so the sound
  // comes back even for a player who had switched it off.
  engine::Prefs::SetInt("Sound", 1);
  game::GameManager::Attempts = 1;
  // Long enough for the close button, yet reported as not full; the 30 s of the next test are
  // reported as full.
  Watch(15.0f);
  EXPECT_EQ(sound->Volume, audio::SoundController::OffVolume);
  ui->CanvasWithVideoOff();
  EXPECT_EQ(sound->Volume, audio::SoundController::OnVolume);
  EXPECT_EQ(engine::Prefs::GetInt("Sound"), 0);
  EXPECT_FALSE(ui->videoPlayer->isPlaying());
  EXPECT_FALSE(ui->ButtonOfCLoseAdd->activeSelf());
  EXPECT_EQ(Fired(ui->VideoPlayer, "CanvasWithVideoOff"), 1);
  // Both the watched time and the button's mark go back to their starting values, so the next
  // video begins its ten seconds anew.
  EXPECT_EQ(ui->secondsWathced, 0.0f);
  EXPECT_FALSE(ui->buttonOff);
  EXPECT_EQ(mobile->Names(), std::vector<std::string>{"Watched the non-full ad"});
  EXPECT_EQ(social->Names(), std::vector<std::string>{"Watched the non-full ad"});
  // From the menu the video goes on to a start (through the version check, which
  // has no web service here and so does nothing further).
  EXPECT_EQ(restartGames + backToMenus, 0);
}

TEST_F(UIControllerVideoTest, AVideoFromTheRunEndScreensRestartsAndAFullOneReportsSo) {
  // This flag chooses the follow-up: set, the closed video leads to a restart; clear, it leads to
  // a start from the menu.
  Statistic::InRestartPanel = true;
  game::GameManager::Attempts = 1;
  Connection(true, HubConnectionState::Connected);
  Watch(30.0f);
  ui->CanvasWithVideoOff();
  EXPECT_EQ(mobile->Names(), std::vector<std::string>{"Watched the full ad"});
  EXPECT_EQ(social->Names(), std::vector<std::string>{"Watched the full ad"});
  // The restart keeps its half-second wait here as well.
  RunFor(0.55f);
  EXPECT_EQ(restartGames, 1);
  EXPECT_EQ(Fired(ui->ScoreZone, "off"), 0);  // the second version of the restart
}

TEST_F(UIControllerVideoTest, PlayingRewindsToFrameOneAndThePKeyPlaysInDevelopmentBuildsOnly) {
  // Any frame other than 1 will do; it shows that PlayVideo rewinds and does not resume.
  ui->videoPlayer->frame = 300;
  ui->PlayVideo();
  EXPECT_EQ(ui->videoPlayer->frame, 1);
  EXPECT_TRUE(ui->videoPlayer->isPlaying());
  EXPECT_EQ(sound->Volume, audio::SoundController::OffVolume);

  // A player's build: P is just a key, no video, no lasting mute.
  ui->videoPlayer->Stop();
  // Together with the stop above this undoes what PlayVideo did, so a video or a mute found after
  // the key press could come only from the key.
  sound->VolumeOn();
  ASSERT_FALSE(ui->developerKeys);
  engine::Input::FeedKey(engine::Key::P, true);
  engine::Engine::Tick(kFrame);
  EXPECT_FALSE(ui->videoPlayer->isPlaying());
  EXPECT_EQ(sound->Volume, audio::SoundController::OnVolume);
  EXPECT_EQ(engine::Prefs::GetInt("Sound"), 0);
  // The key is released and a frame stepped, so that feeding it again below is a new press and not
  // a held key.
  engine::Input::FeedKey(engine::Key::P, false);
  engine::Engine::Tick(kFrame);

  // A development build keeps the shortcut.
  ui->developerKeys = true;
  engine::Input::FeedKey(engine::Key::P, true);
  engine::Engine::Tick(kFrame);
  EXPECT_TRUE(ui->videoPlayer->isPlaying());
  EXPECT_EQ(sound->Volume, audio::SoundController::OffVolume);
}

}  // namespace
}  // namespace screenstest
