/*
 * Drives scene 0 through the showcase's pieces: the drawer's guide button and the instruction it
 * opens, the load of scene 1, the sky that lives in the persistent scene, and the panels the
 * controller holds. SetUp opens the menu before registering scene 1 and adding the pieces, because
 * the layout is built onto the controller of the opened menu. Objects are found by the names in
 * ShowcaseMenuNames, and `pieces` keeps what the first build gave, so that a later build can be
 * compared with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/ImageTracker.h"
#include "engine/Lifecycle.h"
#include "engine/SceneManager.h"
#include "runner/AIMoveFirstBird.h"
#include "runner/Stats.h"
#include "scenes/ARzumiScript.h"
#include "scenes/EnableScenScript.h"
#include "scenes/RavadevoScene.h"
#include "scenes/Scene1.h"
#include "scenes/ScroptWithGamoobjects.h"
#include "scenes/ShowcaseMenuLayout.h"
#include "screens/UIController.h"
#include "tests/support/SceneFixture.h"

namespace {

using M = scenes::ShowcaseMenuNames;

// The real scene 0 with the showcase's pieces in it.
class ShowcaseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.PrepareLaterLaunch();
    ASSERT_TRUE(scene.OpenMenu());
    scenes::RavadevoScene::Register();
    AddPieces();
  }

  // Scene 0's builder adds them; a scene built without them gets them here.
  void AddPieces() {
    // The guide canvas stands for the whole set: if it is found, nothing is built and `pieces` is
    // still empty after this block. The batch ends with the block, so the new components have had
    // their Awake before the sky is looked up.
    if (scene.Find(M::GuideCanvas) == nullptr) {
      engine::AwakeBatch batch;
      pieces = scenes::BuildShowcaseMenuLayout(*scene.uiController());
    }
    // The script is fetched from the living sky in both cases, so the comparison after a rebuild
    // has a pointer even when scene 0's builder did the work.
    engine::GameObject* sky = engine::GameObject::FindIncludingInactive(M::Sky);
    ASSERT_NE(sky, nullptr);
    pieces.EnableScenScript = sky->GetComponent<scenes::EnableScenScript>();
  }
  // Counts living roots of the persistent scene named as the sky; one already destroyed but still
  // listed is left out.
  static int SkyCount() {
    int count = 0;
    for (const auto& root : engine::SceneManager::persistentScene().roots()) {
      count += root->name == M::Sky && !root->isDestroyed() ? 1 : 0;
    }
    return count;
  }

  testsupport::SceneFixture scene;
  scenes::ShowcaseMenuLayout pieces;
};

TEST_F(ShowcaseMenuTest, TheQuestionMarkShowsWithTheDrawerAndOpensTheInstructionThenTheRavadevo) {
  EXPECT_FALSE(scene.IsTappable(M::GuideButton));
  ASSERT_TRUE(scene.Tap("MoreButton"));
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.IsTappable(M::GuideButton));
  ASSERT_TRUE(scene.Tap(M::GuideButton));
  EXPECT_FALSE(scene.uiController()->MoreButtonBool);  // the drawer folds
  EXPECT_TRUE(scene.Find(M::Instruct)->activeSelf());
  EXPECT_FALSE(scene.Find(M::GuideButton)->activeSelf());
  EXPECT_EQ(scene.TextOf("RavadevoInstructTitle"), "РАВАДЕВО");

  ASSERT_TRUE(scene.Tap(M::CloseButton));  // back out and in again
  EXPECT_FALSE(scene.Find(M::Instruct)->activeSelf());
  scene.RunFor(1.0f);  // the menu's click lock is over
  ASSERT_TRUE(scene.Tap("MoreButton"));
  scene.RunFor(0.5f);
  ASSERT_TRUE(scene.Tap(M::GuideButton));

  ASSERT_TRUE(scene.Tap(M::GoButton));
  EXPECT_TRUE(scene.Find(M::LoadScreen)->activeSelf());
  // The tap shows the loading screen first and the scene index is still 0; the next step performs
  // the load.
  EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 0);
  scene.Step();
  EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 1);
  EXPECT_NE(engine::GameObject::Find(scenes::RavadevoNames::EnterButton), nullptr);
}

TEST_F(ShowcaseMenuTest, TheSkyBirdsFlyOverTheMenuOnlyAndSurviveTheLoads) {
  ASSERT_EQ(SkyCount(), 1);
  engine::GameObject* staff = engine::GameObject::FindIncludingInactive(M::Staff);
  ASSERT_NE(staff, nullptr);
  scene.Step();
  EXPECT_TRUE(staff->activeSelf());
  auto* bird = engine::GameObject::Find(M::SkyBird1)->GetComponent<runner::AIMoveFirstBird>();
  const engine::Vector3 start = bird->transform().position();
  scene.RunFor(1.0f);
  // This is the straight distance from the start, so 0.90 to 1.00 units in one second passes.
  EXPECT_NEAR(engine::Vector3::Distance(start, bird->transform().position()), 0.95f, 0.05f);

  engine::SceneManager::LoadScene(1);
  scene.Step();
  EXPECT_FALSE(staff->activeSelf());
  EXPECT_EQ(SkyCount(), 1);
  engine::SceneManager::LoadScene(0);
  scene.Step();
  EXPECT_TRUE(staff->activeSelf());
  {
    engine::AwakeBatch batch;  // scene 0's builder adding the pieces once more
    const auto again = scenes::BuildShowcaseMenuLayout(*scene.uiController());
    EXPECT_EQ(again.EnableScenScript, pieces.EnableScenScript);
  }
  EXPECT_EQ(SkyCount(), 1);
}

TEST_F(ShowcaseMenuTest, TheBinderHandsTheControllerItsOwnPanelsBack) {
  screens::UIController& ui = *scene.uiController();
  const auto* startBack = ui.StartBack;
  const auto* score = ui.CanvasScoreZone;
  const auto* pobeda = ui.SendPobeda;
  scene.Step();
  EXPECT_EQ(ui.StartBack, startBack);
  EXPECT_EQ(ui.CanvasScoreZone, score);
  EXPECT_EQ(ui.SendPobeda, pobeda);
  // Without this check, the comparisons above would also hold for a StartBack that was null before
  // and after.
  EXPECT_NE(ui.StartBack, nullptr);
}

TEST_F(ShowcaseMenuTest, TheMenuBirdsRestFromTheRavadevosFastSections) {
  // The speed is static and outlives a scene, so a leftover 3.0 is planted here and the build must
  // put 0.45 in its place.
  runner::Stats::MovementVelocityFirstBird = 3.0f;
  {
    engine::AwakeBatch batch;
    scenes::BuildShowcaseMenuLayout(*scene.uiController());
  }
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocityFirstBird, 0.45f);
}

}  // namespace
