// The controller's wiring, its handlers of the runner's, quiz view's and
// screens' events, the start, restart and back-to-menu flows and the menu's
// per-frame displays.

#include <string>

#include "audio/Clips.h"
#include "tests/game/GameManagerFixture.h"

namespace gametest {
namespace {

using engine::Prefs;
using game::GameManager;
using shared::Statistic;

// Sums the three game tracks, so a test can expect one start of the music without fixing which
// track is played.
int MusicPlays(const engine::NullAudioBackend& audio) {
  return audio.PlayCount(std::string(audio::clips::Game1)) +
         audio.PlayCount(std::string(audio::clips::Game2)) +
         audio.PlayCount(std::string(audio::clips::Game3));
}

TEST_F(GameManagerTest, CreationStoresTheAppVersionSubscribesOnceAndHandsOutReferences) {
  // Build is enough here and no frame is run: the checks below cover what is done while the
  // components wake.
  LaterLaunch();
  EXPECT_EQ(Prefs::GetInt(GameManager::kVersionOfAppKey), 3);
  EXPECT_EQ(runner->QuizView, view);
  EXPECT_EQ(runner->SoundController, sound);
  EXPECT_EQ(view->Quiz, quizBank);
  // The runner's and language events are static and outlive a scene, so a count of 1 also shows
  // that no subscription from an earlier test is left over.
  for (std::size_t count :
       {runner::Run::SoundOfDeath.Count(), runner::Run::Death.Count(), runner::Run::NewVopros.Count(),
        runner::Run::CheckArrived.Count(), runner::Run::ProvR.Count(), runner::Run::ProvL.Count(),
        localisation::LangSystem::StartRus.Count(), localisation::LangSystem::StartEng.Count(),
        ui->StartGame.Count(), ui->RestartGame.Count(), ui->BackToMenu.Count()}) {
    EXPECT_EQ(count, 1u);
  }
  EXPECT_EQ(view->CorrectAnswer.Count(), 1u);
}

TEST_F(GameManagerTest, RightAnswerAddsTimeTimesCoefficientRaisesTheSpeedAndLocksTheAnswers) {
  MenuOpen();
  Statistic::isGameStart = true;
  quizBank->Coefficient = 4.9f;
  // 10.5 x 4.9 = 51.45, read as 51. After the second answer the total is 102.9 and reads 102,
  // which shows that the score is cut down, not rounded.
  view->CorrectAnswer.Raise(10.5f);  // 51.45 points
  EXPECT_EQ(gm->GameScore.GetTotalScore(), 51);
  EXPECT_EQ(Statistic::Speed, 9.0f);
  EXPECT_FALSE(ui->CanvasVictorineZone->interactable);
  view->CorrectAnswer.Raise(10.5f);  // the fractions add up: 102.9
  EXPECT_EQ(gm->GameScore.GetTotalScore(), 102);
}

TEST_F(GameManagerTest, WrongAnswerRaisesTheSpeedAndAddsNothing) {
  MenuOpen();
  Statistic::isGameStart = true;
  // Opened by hand, so the closed zone checked below must be the work of the wrong-answer handler.
  ui->CanvasVictorineZone->interactable = true;
  view->InCorrectAnswer.Raise();
  EXPECT_EQ(gm->GameScore.GetTotalScore(), 0);
  EXPECT_EQ(Statistic::Speed, 9.0f);
  EXPECT_FALSE(ui->CanvasVictorineZone->interactable);
}

TEST_F(GameManagerTest, AnswersWithNoRunOnScoreNothingAndMoveNothing) {
  // A pause raises the wrong-answer event; with the run over (its end waiting
  // for the server) or no run at all, the track must not start moving again.
  MenuOpen();
  // Both values are static and are set by hand to the state after a run: no game on and the track
  // standing still.
  Statistic::isGameStart = false;
  Statistic::Speed = 0.0f;
  quizBank->Coefficient = 4.9f;
  view->CorrectAnswer.Raise(10.5f);
  view->InCorrectAnswer.Raise();
  EXPECT_EQ(gm->GameScore.GetTotalScore(), 0);
  EXPECT_EQ(Statistic::Speed, 0.0f);
}

TEST_F(GameManagerTest, QuestionPointOpensTheQuizZoneOnceAndShowsTheNextQuestion) {
  MenuOpen();
  // Locked as an answer would leave it; the new question has to unlock it.
  ui->CanvasVictorineZone->interactable = false;
  runner::Run::NewVopros.Raise();
  EXPECT_EQ(Fired(ui->VictorineZone, "on"), 1);
  EXPECT_EQ(Fired(ui->Timer, "on"), 1);
  EXPECT_EQ(quizBank->CurrentQuestion(), 0);
  EXPECT_TRUE(view->QuestionIsOn);
  EXPECT_FALSE(view->IsCorrectAnswer().has_value());
  EXPECT_TRUE(ui->CanvasVictorineZone->interactable);

  // A clock that has partly run down must return to the full QuestionSeconds with the next
  // question.
  view->TimeForQuestion = 2.0f;
  runner::Run::NewVopros.Raise();
  EXPECT_EQ(Fired(ui->VictorineZone, "on"), 1);  // already open
  EXPECT_EQ(quizBank->CurrentQuestion(), 1);
  EXPECT_EQ(view->TimeForQuestion, quiz::QuizView::QuestionSeconds);
}

TEST_F(GameManagerTest, CheckZonesBringTheSpeedBackAndOnlyTheRightHandOneShowsPointsToPrize) {
  MenuOpen();
  gm->GameScore.AddScore(40.0f, 1.0f);
  // A marker value unlike the server's. The left zone leaves 777 standing, while the right one
  // replaces it with 301, the hub's 300 plus one for place 15.
  ui->SetDoHalyavnoyPizzaCount(777.0f);

  runner::Run::ProvL.Raise();
  Settle();
  EXPECT_EQ(Statistic::Speed, 3.0f);
  EXPECT_EQ(ui->CurrentRatingInGame->text, "40");
  EXPECT_EQ(ui->PlaceInVictorineZOne->text, "15");
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "777");

  Statistic::Speed = 9.0f;
  runner::Run::ProvR.Raise();
  Settle();
  EXPECT_EQ(Statistic::Speed, 3.0f);
  EXPECT_EQ(ui->DoHalyavnoyPizzaCountInMenu->text, "301");
}

TEST_F(GameManagerTest, RunnerEventsSetTheSpeedAndPlayTheCrash) {
  MenuOpen();
  runner::Run::CheckArrived.Raise(3.0f);
  EXPECT_EQ(Statistic::Speed, 3.0f);
  runner::Run::SoundOfDeath.Raise();
  EXPECT_EQ(audio->PlayCount(std::string(audio::clips::Crash)), 1);
}

TEST_F(GameManagerTest, StartOfARunMovesOnlyOnceBothCallsHaveAnswered) {
  MenuOpen();
  // Holding the answer back stops the flow between its two calls, so the state before the run
  // moves can be checked.
  hub.HoldOnce("ReduceAttempt");
  gm->GameScore.AddScore(12.0f, 1.0f);
  ui->StartGame.Raise();
  // Returns although the flow is unfinished, since a held call leaves nothing on the queue.
  Settle();
  const std::vector<std::string> expected = {"TOPScore", "ReduceAttempt"};
  EXPECT_EQ(hub.Methods(), expected);
  EXPECT_EQ(RecordOf(hub.CallsTo("ReduceAttempt")[0])["Name"], "Player");
  EXPECT_EQ(gm->GameScore.GetTotalScore(), 0);
  EXPECT_EQ(ui->PlaceInVictorineZOne->text, "15");
  EXPECT_FALSE(Statistic::isGameStart);
  EXPECT_EQ(MusicPlays(*audio), 0);

  // Releasing the answer resumes the flow, and only then do the game flag, the speed and the music
  // change.
  ASSERT_TRUE(hub.CompleteHeld("ReduceAttempt"));
  Settle();
  EXPECT_TRUE(Statistic::isGameStart);
  EXPECT_EQ(Statistic::Speed, 3.0f);
  EXPECT_EQ(MusicPlays(*audio), 1);
}

TEST_F(GameManagerTest, StartThatTheServerRefusesGoesBackToAWorkingMenu) {
  MenuOpen();
  // Fails one call only; the TOPScore call before it is answered as usual.
  hub.FailOnce("ReduceAttempt", "Hub error: try later");
  ui->StartGame.Raise();
  Settle();
  EXPECT_FALSE(Statistic::isGameStart);
  EXPECT_TRUE(engine::Log::Contains("try later"));
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);  // the menu backdrop comes back
  // Ten frames of 0.1 s give the return to the menu time to play out before the scene is checked.
  RunFor(1.0f);
  EXPECT_TRUE(ui->ZumiIdle->activeSelf());
  EXPECT_EQ(quizBank->CurrentQuestion(), -1);
}

TEST_F(GameManagerTest, RestartResetsTheRunAndSpendsAnAttempt) {
  MenuOpen();
  gm->GameScore.AddScore(55.0f, 1.0f);
  // Moves off the initial -1, so finding -1 again proves that the restart reset the question bank.
  quizBank->NextQuestion();
  Statistic::Speed = 0.0f;
  ui->RestartGame.Raise();
  Settle();
  EXPECT_EQ(gm->GameScore.GetTotalScore(), 0);
  EXPECT_EQ(ui->CurrentRatingInGame->text, "0");
  EXPECT_EQ(quizBank->CurrentQuestion(), -1);
  EXPECT_EQ(Statistic::Speed, 3.0f);
  EXPECT_EQ(hub.CountOf("ReduceAttempt"), 1u);
  EXPECT_TRUE(Statistic::isGameStart);  // the run moves once its attempt is spent
  EXPECT_EQ(MusicPlays(*audio), 1);
}

TEST_F(GameManagerTest, ARestartWhoseAttemptFailsIsNotPlayed) {
  MenuOpen();
  // Standing still beforehand, so a speed of 0 afterwards shows that the refused restart never set
  // the track moving.
  Statistic::Speed = 0.0f;
  hub.FailOnce("ReduceAttempt", "No play attempts left.");
  ui->RestartGame.Raise();
  Settle();
  EXPECT_FALSE(Statistic::isGameStart);
  EXPECT_EQ(Statistic::Speed, 0.0f);
  EXPECT_EQ(MusicPlays(*audio), 0);
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);  // the way home, with the menu's backdrop
}

TEST_F(GameManagerTest, BackToTheMenuRefreshesTheRatingAndRestoresTheMenuEvenWithoutTheServer) {
  MenuOpen();
  hub.Answer("GetRating", 4);
  quizBank->NextQuestion();
  ui->BackToMenu.Raise();
  Settle();
  EXPECT_EQ(ui->RatingInMenu->text, "4 из 250");
  EXPECT_EQ(quizBank->CurrentQuestion(), -1);

  // The bank is moved on and the sounds cleared again, so the checks below can be met only by the
  // second return, made without the hub.
  quizBank->NextQuestion();
  audio->Clear();
  hub.Drop();
  ui->BackToMenu.Raise();
  Settle();
  EXPECT_EQ(quizBank->CurrentQuestion(), -1);
  EXPECT_EQ(audio->PlayCount(std::string(audio::clips::Menu)), 1);
}

TEST_F(GameManagerTest, OutOfAttemptsPanelClosesByItselfOnlyAtFiveAttempts) {
  MenuOpen();
  ui->AttemptsOn();
  // Attempts is static, so it is set directly to one below the limit and then to the limit; the
  // per-frame update closes the panel at 5 and not at 4.
  GameManager::Attempts = 4;
  Frame();
  EXPECT_TRUE(ui->AttempsIs);
  GameManager::Attempts = 5;
  Frame();
  EXPECT_FALSE(ui->AttempsIs);
  EXPECT_EQ(Fired(ui->Attempts, "off"), 1);
}

TEST_F(GameManagerTest, MillisecondCountsSplitTheCalendarFreeWay) {
  struct Case {
    std::int64_t ms;
    game::TimeParts parts;
  };
  // Part seconds are dropped, so 2,500 ms gives 2 s and 86,399,999 ms is still 23:59:59. Negative
  // input gives zeros. The largest 32-bit count, 4,294,967,295 ms, is 4,294,967 s: 49 days leave
  // 61,367 s, which is 17 h, 2 min and 47 s.
  const Case cases[] = {
      {90061000, {1, 1, 1, 1}}, {0, {0, 0, 0, 0}},    {86399999, {0, 23, 59, 59}},
      {2500, {0, 0, 0, 2}},     {-500, {0, 0, 0, 0}}, {4294967295LL, {49, 17, 2, 47}},
  };
  for (const Case& c : cases) {
    const game::TimeParts got = GameManager::SplitMilliseconds(c.ms);
    EXPECT_EQ(got.Days, c.parts.Days) << c.ms;
    EXPECT_EQ(got.Hours, c.parts.Hours) << c.ms;
    EXPECT_EQ(got.Minutes, c.parts.Minutes) << c.ms;
    EXPECT_EQ(got.Seconds, c.parts.Seconds) << c.ms;
  }
}

}  // namespace
}  // namespace gametest
