// Engine::Reset is the game's one fresh launch: every piece of class-level state
// the game shares is back as a new process finds it, with nothing else called.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ImageTracker.h"
#include "game/GameManager.h"
#include "localisation/LangSystem.h"
#include "runner/Run.h"
#include "runner/Stats.h"
#include "scenes/ARzumiScript.h"
#include "screens/RefreshButton.h"
#include "shared/Statistic.h"

namespace {

// Each field gets a value that differs from its launch value, so a field left out of Engine::Reset
// fails its own check below. A new class-level field needs a line in both halves.
TEST(FreshLaunch, TheEnginesResetPutsBackEveryClassLevelField) {
  // Clears whatever earlier tests in the same process left behind.
  engine::Engine::Reset();
  shared::Statistic::Speed = 9.0f;
  shared::Statistic::isGameStart = true;
  shared::Statistic::InRestartPanel = true;
  shared::Statistic::RandomNumbersOn = true;
  shared::Statistic::Russian = false;
  runner::Stats::MovementVelocityFirstBird = 5.0f;
  runner::Stats::RotateVelocityFirstBird = 5.0f;
  runner::Stats::MovementVelocitySecondBird = 5.0f;
  runner::Stats::RotateVelocitySecondBird = 5.0f;
  runner::Stats::isReady = false;
  game::GameManager::Attempts = 4;
  game::GameManager::AttemptsAdds = 2;
  game::GameManager::MaxAttemptsAdds = 3;
  screens::RefreshButton::canRefresh = false;
  scenes::ARzumiScript::isactive = false;
  localisation::LangSystem::lng.Playandwinpizza = "Играй";
  // The simulated tracker is shared state as well: a target still marked as tracked would look
  // like a marker in view at the next launch.
  engine::ImageTracker::Simulated().SetTracked("BoxTop", true);

  engine::Engine::Reset();

  EXPECT_EQ(shared::Statistic::Speed, 3.0f);
  EXPECT_FALSE(shared::Statistic::isGameStart);
  EXPECT_FALSE(shared::Statistic::InRestartPanel);
  EXPECT_FALSE(shared::Statistic::RandomNumbersOn);
  EXPECT_TRUE(shared::Statistic::Russian);
  EXPECT_EQ(runner::Stats::MovementVelocityFirstBird, runner::Stats::InitialMovementVelocityFirstBird);
  // The birds start with different movement constants but share one initial rotation constant.
  EXPECT_EQ(runner::Stats::RotateVelocityFirstBird, runner::Stats::InitialRotateVelocity);
  EXPECT_EQ(runner::Stats::MovementVelocitySecondBird, runner::Stats::InitialMovementVelocitySecondBird);
  EXPECT_EQ(runner::Stats::RotateVelocitySecondBird, runner::Stats::InitialRotateVelocity);
  EXPECT_TRUE(runner::Stats::isReady);
  EXPECT_EQ(game::GameManager::Attempts, 0);
  EXPECT_EQ(game::GameManager::AttemptsAdds, 0);
  EXPECT_EQ(game::GameManager::MaxAttemptsAdds, 0);
  EXPECT_TRUE(screens::RefreshButton::canRefresh);
  EXPECT_TRUE(scenes::ARzumiScript::isactive);
  EXPECT_EQ(localisation::LangSystem::lng.Playandwinpizza, "");
  EXPECT_FALSE(engine::ImageTracker::Simulated().IsTracked("BoxTop"));
}

TEST(FreshLaunch, TheEnginesResetDropsEveryClassLevelEventsHandlers) {
  engine::Engine::Reset();
  // The handlers hold a reference to this local, so one that outlived the test would write to a
  // dead variable.
  int heard = 0;
  const auto count = [&heard] { ++heard; };
  runner::Run::SoundOfDeath.Subscribe(count);
  runner::Run::Death.Subscribe(count);
  runner::Run::NewVopros.Subscribe(count);
  // This event carries a float, so the shared handler without parameters does not fit.
  runner::Run::CheckArrived.Subscribe([&heard](float) { ++heard; });
  runner::Run::ProvR.Subscribe(count);
  runner::Run::ProvL.Subscribe(count);
  localisation::LangSystem::StartRus.Subscribe(count);
  localisation::LangSystem::StartEng.Subscribe(count);

  engine::Engine::Reset();

  // All eight events are raised after the reset, and raising one without handlers must be
  // harmless. A single surviving handler would bring the count to 1 or more.
  runner::Run::SoundOfDeath.Raise();
  runner::Run::Death.Raise();
  runner::Run::NewVopros.Raise();
  runner::Run::CheckArrived.Raise(3.0f);
  runner::Run::ProvR.Raise();
  runner::Run::ProvL.Raise();
  localisation::LangSystem::StartRus.Raise();
  localisation::LangSystem::StartEng.Raise();
  EXPECT_EQ(heard, 0);
}

}  // namespace
