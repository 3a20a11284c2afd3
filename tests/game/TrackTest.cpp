// The track: the conveyor's pace and hand-over, the speed controller, and the
// two scenery movers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Lifecycle.h"
#include "engine/Time.h"
#include "runner/LevelDvij.h"
#include "runner/MovingPlatform.h"
#include "runner/NewMoveimentPlatform.h"
#include "runner/Run.h"
#include "runner/SpeedController.h"
#include "shared/Statistic.h"

namespace {

using engine::Vector3;
using runner::NewMoveimentPlatform;
using shared::Statistic;

// Serves both as the starting distance between the tiles and as the travel after which they change
// roles.
constexpr float kLength = 20.0f;

class TrackTest : public ::testing::Test {
 protected:
  // Some tests call this again for each case of a table, so it has to rebuild everything from a
  // reset engine and not lean on a first call.
  void SetUp() override {
    engine::Engine::Reset();
    {
      engine::AwakeBatch batch;
      tile1 = &engine::GameObject::Create("Tile1");
      tile2 = &engine::GameObject::Create("Tile2");
      tile2->transform().SetPosition({0.0f, 0.0f, kLength});
      conveyor = &engine::GameObject::Create("Track").AddComponent<NewMoveimentPlatform>();
      conveyor->Tile1 = tile1;
      conveyor->Tile2 = tile2;
    }
    // A tick of zero length lets Start run without moving anything, so the recorded origins are
    // exactly z 0 and z 20.
    engine::Engine::Tick(0.0f);  // Start records the origins
  }
  void TearDown() override { engine::Engine::Reset(); }
  static void RunFor(float seconds, float dt) {
    // Rounding guards the step count: 1.0f / 0.01f may land a hair below 100 in floating point,
    // and plain truncation would then lose a step.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) engine::Engine::Tick(dt);
  }
  float Z1() const { return tile1->transform().position().z; }
  float Z2() const { return tile2->transform().position().z; }

  engine::GameObject* tile1 = nullptr;
  engine::GameObject* tile2 = nullptr;
  NewMoveimentPlatform* conveyor = nullptr;
};

// The expected travel is 1.2 times the speed per second, so speed 3 gives 3.6 and speed 9 gives
// 10.8. Both stay under the tile length of 20, so no hand-over disturbs the one-second
// measurement.
TEST_F(TrackTest, TilesMoveAtOnePointTwoTimesTheSpeedWhileARunIsOn) {
  struct Case {
    bool run;
    float speed;
    float unitsPerSecond;
  };
  const Case cases[] = {
      {true, 3.0f, 3.6f}, {true, 9.0f, 10.8f}, {true, 0.0f, 0.0f}, {false, 3.0f, 0.0f}, {false, 9.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "run " << c.run << " speed " << c.speed);
    // Fresh tiles for each case; otherwise the travel of the previous case would add to this one.
    SetUp();
    Statistic::isGameStart = c.run;
    Statistic::Speed = c.speed;
    RunFor(1.0f, 0.01f);
    EXPECT_NEAR(Z1(), -c.unitsPerSecond, 1e-3f);
    EXPECT_NEAR(Z2(), kLength - c.unitsPerSecond, 1e-3f);
  }
}

TEST_F(TrackTest, TheArrivingTileLandsHomeAndTheOtherJumpsToTheWaitingPlace) {
  Statistic::isGameStart = true;
  Statistic::Speed = 9.0f;
  // At speed 9 a frame of this length moves the tiles by 10.8 / 60 = 0.18 units.
  const float dt = 1.0f / 60.0f;
  bool phase = conveyor->phase();
  int handOvers = 0;
  for (int frame = 0; frame < 600; ++frame) {
    engine::Engine::Tick(dt);
    // At every frame's end: one tile length apart, the leaving one behind, no gap, no overlap.
    const float behind = std::fmin(Z1(), Z2());
    // The tiles swap places at each hand-over, so the pair is sorted by z instead of assuming that
    // Tile1 leads.
    const float ahead = std::fmax(Z1(), Z2());
    ASSERT_NEAR(ahead - behind, kLength, 1e-3f) << "frame " << frame;
    ASSERT_LE(behind, 0.0f + 1e-4f);
    // The leaving tile stays between -20 and 0. Going further back would mean that a hand-over
    // came late.
    ASSERT_GE(behind, -kLength - 1e-4f);
    if (conveyor->phase() != phase) {
      ++handOvers;
      phase = conveyor->phase();
      // The tile that just arrived stands exactly at home; the other waits.
      const auto* home = phase ? tile2 : tile1;
      // Phase true means Tile2 is at home and Tile1 waits; false is the reverse. The positions are
      // compared exactly because a hand-over sets them to the recorded origins, which keeps
      // rounding errors from piling up over a long run.
      const auto* waiting = phase ? tile1 : tile2;
      EXPECT_EQ(home->transform().position(), conveyor->tile1OriginPosition());
      EXPECT_EQ(waiting->transform().position(), conveyor->tile2OriginPosition());
    }
  }
  // 10 s at 10.8 units per second over tiles of 20: five hand-overs.
  EXPECT_EQ(handOvers, 5);
}

TEST_F(TrackTest, ResetPositionPutsTheTilesBackAndKeepsThePhase) {
  Statistic::isGameStart = true;
  Statistic::Speed = 9.0f;
  // 2.5 s at 10.8 units per second is 27 units, past the first hand-over at 20 and short of the
  // second at 40.
  RunFor(2.5f, 0.01f);  // one hand-over: phase true
  ASSERT_TRUE(conveyor->phase());
  // Afterwards the tiles stand as at the start while the phase still says that Tile2 is the one at
  // home. The step below settles that difference.
  conveyor->ResetPosition();
  EXPECT_EQ(tile1->transform().position(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(tile2->transform().position(), Vector3(0.0f, 0.0f, kLength));
  EXPECT_TRUE(conveyor->phase());
  // The next step finds Tile1 home, turns the phase back and keeps Tile2 waiting.
  engine::Engine::Tick(engine::Time::fixedDeltaTime());
  EXPECT_FALSE(conveyor->phase());
  EXPECT_EQ(tile2->transform().position(), Vector3(0.0f, 0.0f, kLength));
}

TEST_F(TrackTest, ALongFrameMovesBothTilesTheFullTravelInShortSteps) {
  // 0.2 s at speed 9 is 2.16 units: in fixed steps of 0.18 units the leaving
  // tile keeps pace with the arriving one, as it does at any frame rate.
  Statistic::isGameStart = true;
  Statistic::Speed = 9.0f;
  // The tick is split into 2.16 / 0.18 = 12 steps, and both tiles have to show the whole distance.
  engine::Engine::Tick(0.2f);
  EXPECT_NEAR(Z1(), -2.16f, 1e-4f);
  EXPECT_NEAR(Z2(), kLength - 2.16f, 1e-4f);
  // For a frame of the engine's maximum length only the gap is checked, since that must hold
  // wherever the tiles end up.
  engine::Engine::Tick(engine::Time::maximumDeltaTime());
  EXPECT_NEAR(Z2() - Z1(), kLength, 1e-4f);
}

// The controller reacts to Death through a subscription that follows its enabled state. The test
// sets a nonzero speed before each raise, so a drop to 0 can come only from that reaction.
TEST_F(TrackTest, TheSpeedControllerStopsTheTrackOnDeathOnlyWhileEnabled) {
  auto& speed = engine::GameObject::Create("SpeedController").AddComponent<runner::SpeedController>();
  speed.ImprovedSpeed();
  EXPECT_EQ(Statistic::Speed, 9.0f);
  runner::Run::Death.Raise();
  EXPECT_EQ(Statistic::Speed, 0.0f);

  speed.StandartSpeed();
  EXPECT_EQ(Statistic::Speed, 3.0f);
  // While disabled, the controller must leave the 3 in place when Death is raised.
  speed.SetEnabled(false);
  runner::Run::Death.Raise();
  EXPECT_EQ(Statistic::Speed, 3.0f);

  speed.SetEnabled(true);
  speed.SetSpeed(9.0f);
  runner::Run::Death.Raise();
  EXPECT_EQ(Statistic::Speed, 0.0f);
  // Death was raised three times, so this 1 counts subscriptions, not raises. It shows that
  // disabling and enabling again did not leave a second one behind.
  EXPECT_EQ(runner::Run::Death.Count(), 1u);
}

// Scenery moves at the bare speed, without the tiles' factor of 1.2: one second at 9 takes z from
// 10 to 1, and x stays as it was.
TEST_F(TrackTest, LevelDvijDriftsAtThePlainSpeedWhileARunIsOn) {
  auto& decor = engine::GameObject::Create("Decor");
  decor.transform().SetPosition({5.0f, 1.0f, 10.0f});
  decor.AddComponent<runner::LevelDvij>();
  Statistic::Speed = 9.0f;
  // Here isGameStart is still false, so a nonzero speed alone must not move the object.
  RunFor(1.0f, 0.01f);
  EXPECT_EQ(decor.transform().position(), Vector3(5.0f, 1.0f, 10.0f));
  Statistic::isGameStart = true;
  RunFor(1.0f, 0.01f);
  EXPECT_NEAR(decor.transform().position().z, 1.0f, 1e-3f);
  EXPECT_EQ(decor.transform().position().x, 5.0f);
}

// The limit itself does not count as behind: -59 stays and -59.01 goes to the z of Point, which is
// 60.
TEST_F(TrackTest, MovingPlatformReturnsObjectsBehindMinus59ToTheirSpawnPoint) {
  struct Case {
    float z;
    bool returns;
  };
  const Case cases[] = {{-59.0f, false}, {-59.01f, true}, {-100.0f, true}, {0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    // Also clears the Spawn and Decor objects left by the previous case.
    SetUp();
    auto& spawn = engine::GameObject::Create("Spawn");
    spawn.transform().SetPosition({3.0f, 0.0f, 60.0f});
    auto& decor = engine::GameObject::Create("Decor");
    decor.transform().SetPosition({3.0f, 0.0f, c.z});
    decor.AddComponent<runner::MovingPlatform>().Point = &spawn;
    engine::Engine::Tick(0.01f);  // no run on: it still applies
    // An object in front of the limit keeps its exact z, so this component does not move it by
    // itself.
    EXPECT_EQ(decor.transform().position().z, c.returns ? 60.0f : c.z);
  }
}

}  // namespace
