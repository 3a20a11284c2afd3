/*
 * Checks when scene changes take effect. SceneFixture registers two builders whose objects write
 * to the journal, so the order of building, waking and teardown can be read from it. A load
 * requested between frames builds at once, one requested during a frame or from a tap waits for
 * the frame's end, and a background load also waits for permission to activate.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Button.h"
#include "engine/SceneManager.h"
#include "engine/UI.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Holds a reference that its scene builder assigns after creating it.
class Wired : public Component {
 public:
  // Null until the builder assigns it, so sawTargetInAwake tells whether Awake ran before or after
  // the wiring.
  GameObject* target = nullptr;
  bool sawTargetInAwake = false;
  void Awake() override { sawTargetInAwake = target != nullptr; }
};

// Requests a scene change from inside a frame's updates, while other components still have their
// Update to come.
class LoadsOnUpdate : public Component {
 public:
  int index = 1;
  void Update(float) override { SceneManager::LoadScene(index); }
};

// The base SetUp goes first, so the registrations are made on a freshly reset engine. The builders
// capture the fixture to reach its journal.
class SceneFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneManager::Register(0, "Main", [this](Scene& scene) {
      GameObject& a = scene.CreateObject("MainThing");
      a.AddComponent<Recorder>(journal, "main");
      Wired& wired = GameObject::Create("Wired").AddComponent<Wired>();  // goes to the scene being built
      // Comes after AddComponent, so Awake can see it only because waking is held back until the
      // builder is done.
      wired.target = &a;
    });
    SceneManager::Register(1, "Ravadevo", [this](Scene& scene) {
      scene.CreateObject("RavaThing").AddComponent<Recorder>(journal, "rava");
    });
  }
};

}  // namespace

TEST_F(SceneFixture, LoadBetweenFramesBuildsAtOnceWithWiringBeforeAwake) {
  SceneManager::LoadScene(0);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
  EXPECT_EQ(SceneManager::GetActiveScene().roots().size(), 2u);
  // Stops the test before the next line dereferences a null result.
  ASSERT_NE(GameObject::Find("Wired"), nullptr);
  EXPECT_TRUE(GameObject::Find("Wired")->GetComponent<Wired>()->sawTargetInAwake);
  EXPECT_EQ(journal, (Journal{"main:Awake", "main:OnEnable"}));
  Frames(1);
  EXPECT_EQ(journal.back(), "main:Update");
}

TEST_F(SceneFixture, LoadDuringAFrameReplacesTheSceneAtItsEnd) {
  SceneManager::LoadScene(0);
  // Created after the load, so it belongs to the active scene and would go with it but for
  // DontDestroyOnLoad.
  GameObject& keeper = GameObject::Create("Keeper");
  keeper.AddComponent<Recorder>(journal, "keeper");
  DontDestroyOnLoad(keeper);
  GameObject::Find("MainThing")->AddComponent<LoadsOnUpdate>();
  journal.clear();

  Frames(1);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
  // The frame is finished first: keeper still gets its Update after main asked for the load. Then
  // the old scene is torn down before the new one wakes. Keeper has no closing hooks, and rava's
  // Start is left for the next frame.
  const Journal expected{"main:Start",     "keeper:Start",   "main:Update", "keeper:Update",
                         "main:OnDisable", "main:OnDestroy", "rava:Awake",  "rava:OnEnable"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(GameObject::Find("MainThing"), nullptr);
  EXPECT_EQ(GameObject::Find("Keeper"), &keeper);
  EXPECT_NE(GameObject::Find("RavaThing"), nullptr);
}

TEST_F(SceneFixture, BackgroundLoadReportsProgressAndWaitsForActivation) {
  SceneManager::LoadScene(0);
  auto op = SceneManager::LoadSceneAsync(1);
  op->allowSceneActivation = false;
  int completions = 0;
  op->completed += [&] { ++completions; };
  float last = -1;
  // Runs two frames past the nominal loading time, to show that the operation stays held and does
  // not finish by itself.
  for (int i = 0; i < SceneManager::kAsyncLoadFrames + 2; ++i) {
    Frames(1);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  // With activation withheld, progress stops at 0.9 and the old scene stays active.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);

  op->allowSceneActivation = true;
  // Once allowed, a single frame completes the switch and raises completed once.
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST_F(SceneFixture, UnknownSceneIsLoggedAndIgnored) {
  SceneManager::LoadScene(0);
  SceneManager::LoadScene(7);
  EXPECT_TRUE(Log::Contains("Scene 7 is not in the build"));
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
  // An unknown index still gives back an operation that can be queried; it reports that it is not
  // done.
  EXPECT_FALSE(SceneManager::LoadSceneAsync(9)->isDone());
}

TEST_F(SceneFixture, ATapBetweenFramesThatLoadsASceneWaitsForTheFrameEnd) {
  SceneManager::LoadScene(0);
  GameObject& restart = GameObject::Create("RestartTheAllGame");
  auto& button = restart.AddComponent<Button>();
  bool stillThere = false;
  button.onClick += [&] {
    SceneManager::LoadScene(1);
    // Looked up after LoadScene has returned, while the handler is still running, so it shows that
    // the button's object has outlived the request.
    stillThere = GameObject::Find("RestartTheAllGame") == &restart;  // not pulled from under the handler
  };
  EXPECT_TRUE(UI::Tap("RestartTheAllGame"));
  EXPECT_TRUE(stillThere);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
  Frames(1);
  EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
  EXPECT_EQ(GameObject::Find("RestartTheAllGame"), nullptr);
}
