// Whole runs on the real scene 0: questions answered right and wrong, a
// question left alone, and the track alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Graphic.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/NewMoveimentPlatform.h"
#include "runner/Run.h"
#include "scenes/InterfaceLayout.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using shared::Statistic;
using testsupport::SceneFixture;

constexpr float kTileLength = 70.0f;  // scenes::TrackNumbers::TileLength

// Listens to the runner's events and samples the shared speed frame by frame, so a test can
// compare the whole course of a run with an expected list.
class RunScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.PrepareLaterLaunch();
    ASSERT_TRUE(scene.OpenMenu());
    runner::Run::SoundOfDeath.Subscribe([this] { order.push_back("SoundOfDeath"); });
    runner::Run::Death.Subscribe([this] {
      order.push_back("Death");
      // The frame and the score are taken inside the event, before the run's end or a restart can
      // change the score.
      deathFrame = engine::Time::frameCount();
      scoreAtDeath = scene.gameManager()->GameScore.GetTotalScore();
    });
    runner::Run::NewVopros.Subscribe([this] { ++questions; });
  }

  // Steps one frame, noting each change of the shared speed.
  void Step() {
    // Changes are noted only on frames that pass through this method. Frames run with scene.Step
    // or scene.RunFor add nothing to the list.
    scene.Step();
    if (speeds.empty() || speeds.back() != Statistic::Speed) speeds.push_back(Statistic::Speed);
  }
  // The condition is checked before each frame, so one that already holds costs no frame, and the
  // test stays in the very frame in which it came true. It is checked once more after the last
  // frame.
  bool StepUntil(const std::function<bool()>& condition, float maxSeconds) {
    for (int i = 0, n = static_cast<int>(maxSeconds / SceneFixture::kFrame); i < n; ++i) {
      if (condition()) return true;
      Step();
    }
    return condition();
  }
  std::vector<std::string> PlayedStates() const {
    std::vector<std::string> states;
    // The history also holds entries of other kinds; only the states started by Play are kept, in
    // order.
    for (const auto& entry : scene.run()->animator()->history()) {
      if (entry.kind == engine::Animator::Entry::Kind::Play) states.push_back(entry.name);
    }
    return states;
  }
  engine::Vector3 TilePosition(const char* name) const { return scene.Find(name)->transform().position(); }
  engine::Vector3 Home(const char* marker) const { return scene.Find(marker)->transform().position(); }
  bool AnswerButtonsOn() const {
    for (const engine::Button* b : scene.quizView()->AnswerButton) {
      if (b->IsInteractable()) return true;
    }
    return false;
  }

  SceneFixture scene;
  std::vector<std::string> order;
  std::vector<float> speeds;
  // Zero means that no death has been seen yet; the waits for the crash rely on it.
  std::uint64_t deathFrame = 0;
  // Starts at -1, so a death that never came cannot pass for a run of 0 points.
  int scoreAtDeath = -1;
  int questions = 0;
};

TEST_F(RunScenarioTest, ThreeRightAnswersThenAWrongOne) {
  ASSERT_TRUE(scene.StartRun());
  // Drops whatever was noted before the run, so the list starts with the running speed of 3.
  speeds = {Statistic::Speed};
  float expectedScore = 0.0f;
  for (int question = 1; question <= 4; ++question) {
    SCOPED_TRACE(question);
    ASSERT_TRUE(StepUntil([&] { return questions == question; }, 20.0f));
    Step();
    ASSERT_TRUE(AnswerButtonsOn());
    // Answer a few seconds into the question.
    for (int i = 0; i < 60 * question; ++i) Step();
    const bool right = question < 4;
    // Time left and coefficient are read before the tap, because the answer may change both.
    const float left = scene.quizView()->DeltaTime;
    const float coefficient = scene.quiz()->Coefficient;
    ASSERT_TRUE(scene.TapAnswer(right));
    // The sum stays a float and is cut to a whole number once, at the comparison. Cutting each
    // answer could lose points: 10.6 and 10.6 make 21, not 20.
    if (right) expectedScore = left * coefficient + expectedScore;
    // A right and a wrong answer both speed the run up to 9; only what follows differs.
    EXPECT_EQ(Statistic::Speed, 9.0f);
    if (!right) break;
    ASSERT_TRUE(StepUntil([] { return Statistic::Speed == 3.0f; }, 10.0f));
  }
  ASSERT_TRUE(StepUntil([&] { return deathFrame != 0; }, 10.0f));

  // The starting 3, then 9 and back to 3 for each of three right answers, 9 for the wrong one and
  // 0 at the crash: nine entries.
  EXPECT_EQ(speeds, (std::vector<float>{3, 9, 3, 9, 3, 9, 3, 9, 0}));
  EXPECT_EQ(PlayedStates(),
            (std::vector<std::string>{"ObstacleR", "OBSTACLELEFT", "ObstacleR", "Bad Finish"}));
  EXPECT_EQ(scoreAtDeath, static_cast<int>(expectedScore));
  EXPECT_GT(scoreAtDeath, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"SoundOfDeath", "Death"}));
  const std::vector<std::string> clips = scene.PlayedClips();
  EXPECT_NE(std::find(clips.begin(), clips.end(), "Sounds/Crash"), clips.end());
  EXPECT_NE(std::find(clips.begin(), clips.end(), "Sounds/IncorrectAnswer"), clips.end());
  EXPECT_EQ(std::count(clips.begin(), clips.end(), "Sounds/CorrectAnswer"), 3);
  EXPECT_FALSE(Statistic::isGameStart);

  // The crash routine: Tile1 home in the frame of the crash, Tile2 one frame later.
  EXPECT_EQ(TilePosition("Tile1"), Home("Tile1Transform"));
  // Still the frame of the crash, since StepUntil stops without a further step. An extra step
  // before this check would bring Tile2 home and hide the order.
  EXPECT_FALSE(TilePosition("Tile2") == Home("Tile2Transform"));
  Step();
  EXPECT_EQ(TilePosition("Tile2"), Home("Tile2Transform"));

  // The run end saved the score on the phone.
  scene.RunFor(2.0f);
  EXPECT_EQ(engine::Prefs::GetInt("BestScore"), scoreAtDeath);
  EXPECT_FALSE(Statistic::isGameStart);
}

TEST_F(RunScenarioTest, AQuestionLeftAloneRunsOutAndCrashesAtTheCheckZone) {
  ASSERT_TRUE(scene.StartRun());
  ASSERT_TRUE(StepUntil([&] { return questions == 1; }, 10.0f));
  const double asked = engine::Time::timeAsDouble();
  ASSERT_TRUE(StepUntil([&] { return !AnswerButtonsOn(); }, 20.0f));
  // The buttons are only looked at once per frame, so the 14 s may be off by up to two frames.
  EXPECT_NEAR(engine::Time::timeAsDouble() - asked, 14.0, 2.0 * SceneFixture::kFrame);
  // Running out of time does not speed the run up to 9 as an answer does.
  EXPECT_EQ(Statistic::Speed, 3.0f);
  EXPECT_TRUE(deathFrame == 0) << "the time runs out before the check zone";

  ASSERT_TRUE(StepUntil([&] { return deathFrame != 0; }, 10.0f));
  EXPECT_EQ(order, (std::vector<std::string>{"SoundOfDeath", "Death"}));
  const engine::Image* panel = quiz::QuizView::ImageOf(scene.quizView()->TextTable);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->color, quiz::QuizView::Red);
  const std::vector<std::string> clips = scene.PlayedClips();
  // No answer was given, so only the crash is heard.
  EXPECT_EQ(std::count(clips.begin(), clips.end(), "Sounds/IncorrectAnswer"), 0);
  EXPECT_NE(std::find(clips.begin(), clips.end(), "Sounds/Crash"), clips.end());
  EXPECT_EQ(PlayedStates().back(), "Bad Finish");
  EXPECT_EQ(Statistic::Speed, 0.0f);
  // The runner leaves the flag to the run end, which clears it.
  ASSERT_TRUE(StepUntil([] { return !Statistic::isGameStart; }, 5.0f));
}

TEST_F(RunScenarioTest, ARestartedRunAsksItsFirstQuestionAgain) {
  ASSERT_TRUE(scene.StartRun());
  ASSERT_TRUE(StepUntil([&] { return questions == 1; }, 10.0f));
  ASSERT_TRUE(scene.TapAnswer(false));
  ASSERT_TRUE(StepUntil([] { return Statistic::InRestartPanel && !Statistic::isGameStart; }, 20.0f));
  ASSERT_TRUE(StepUntil([&] { return scene.IsTappable(scenes::InterfaceNames::RestartButton); }, 5.0f));

  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::RestartButton));
  // The counter runs on across the restart, so 2 means the first question of the second run.
  ASSERT_TRUE(StepUntil([&] { return questions == 2; }, 15.0f))
      << "the first-question zone must be armed again for the restarted run";
  EXPECT_TRUE(AnswerButtonsOn());
}

TEST_F(RunScenarioTest, TheTrackStandsStillWithNoRunOn) {
  const engine::Vector3 tile1 = TilePosition("Tile1");
  const engine::Vector3 tile2 = TilePosition("Tile2");
  // Set by hand with no run on: speed alone must not move the tiles.
  Statistic::Speed = 9.0f;
  scene.RunFor(3.0f);
  EXPECT_EQ(TilePosition("Tile1"), tile1);
  EXPECT_EQ(TilePosition("Tile2"), tile2);
}

TEST_F(RunScenarioTest, TheTilesMoveAtBothSpeedsAndLeapfrogWithoutGapOrOverlap) {
  ASSERT_TRUE(scene.StartRun());
  // The track alone: without the runner no zone is judged, so the run goes on.
  scene.Find("RunnerZumi")->SetActive(false);
  struct Case {
    float speed;
    float unitsPerSecond;
  };
  // Both paces are 1.2 times the shared speed: 3 gives 3.6 units a second, 9 gives 10.8.
  for (const Case& c : {Case{3.0f, 3.6f}, Case{9.0f, 10.8f}}) {
    SCOPED_TRACE(c.speed);
    Statistic::Speed = c.speed;
    const runner::NewMoveimentPlatform& track = *scene.track();
    // The pace, from the tile ahead over the frames without a hand-over.
    float travelled = 0.0f;
    int frames = 0;
    for (int frame = 0; frame < 60; ++frame) {
      const bool phaseBefore = track.phase();
      const float aheadBefore = std::fmax(TilePosition("Tile1").z, TilePosition("Tile2").z);
      scene.Step();
      // At a hand-over the rear tile jumps to the front and the larger z leaps by about a tile,
      // which would spoil the measured distance. Such frames are left out.
      if (track.phase() != phaseBefore) continue;
      travelled += aheadBefore - std::fmax(TilePosition("Tile1").z, TilePosition("Tile2").z);
      ++frames;
    }
    // One second at 10.8 units covers less than a tile of 70, so few of the 60 frames can be lost
    // to hand-overs.
    ASSERT_GT(frames, 50);
    EXPECT_NEAR(travelled / (frames * SceneFixture::kFrame), c.unitsPerSecond, 1e-2f);
    int handOvers = 0;
    bool phase = track.phase();
    for (int frame = 0; frame < 60 * 20; ++frame) {
      scene.Step();
      const float z1 = TilePosition("Tile1").z;
      const float z2 = TilePosition("Tile2").z;
      // Exactly one tile length apart in every frame: more would be a gap, less an overlap.
      ASSERT_NEAR(std::fabs(z2 - z1), kTileLength, 1e-2f) << "frame " << frame;
      ASSERT_LE(std::fmin(z1, z2), 1e-3f);
      if (track.phase() != phase) {
        phase = track.phase();
        ++handOvers;
      }
    }
    // 20 s at this pace over tiles of 70 units.
    EXPECT_NEAR(handOvers, std::floor(20.0f * c.unitsPerSecond / kTileLength), 1.0f);
    // The slow case expects floor(72 / 70) = 1, and the tolerance of 1 would let 0 pass. This asks
    // for at least one real hand-over.
    EXPECT_GE(handOvers, 1);
  }
}

}  // namespace

namespace {

// Found by the explorer: the drawer's way to the Ravadevo scene was taken in
// the moment between play and the run's start, and back in scene 0 the run
// flag left behind set the track moving under the menu.
TEST(RunLeftForAnotherScene, DoesNotMoveOnWhenTheGameSceneLoadsAgain) {
  SceneFixture scene;
  scene.PrepareLaterLaunch();
  ASSERT_TRUE(scene.OpenMenu());
  ASSERT_TRUE(scene.StartRun());
  scene.uiController()->RestartTheAllGame();  // scene 0 loads anew, as on the way back from scene 1
  scene.Step();
  ASSERT_TRUE(scene.OpenMenu());
  // Read after the reload, with the menu open. A run still on at speed 3 would move the tile some
  // 7 units in the next two seconds.
  const engine::Vector3 before = scene.Find("Tile1")->transform().position();
  scene.RunFor(2.0f);
  // The flags are static, so loading the scene does not reset them by itself.
  EXPECT_FALSE(Statistic::isGameStart);
  EXPECT_FALSE(Statistic::InRestartPanel);
  EXPECT_TRUE(scene.Find("Tile1")->transform().position() == before) << "the track moved in the menu";
  EXPECT_TRUE(scene.uiController()->ZumiIdle->activeSelf());
}

}  // namespace
