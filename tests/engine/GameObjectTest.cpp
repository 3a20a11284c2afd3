/*
 * Checks how objects and components live through frames: hook order, activation down a hierarchy,
 * lookups, transforms, deferred destruction and scaled time. Recorder components append
 * "name:Hook" entries to the fixture's journal, the tests step the engine with Frames, and the
 * journal is then compared whole, so a missing, extra or misplaced hook fails. Clearing the
 * journal between phases limits a comparison to the hooks that ran since.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Lifecycle.h"
#include "engine/Time.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Adds the dt it is handed to its z position, so on an unrotated object z is the sum of the delta
// times received. The time test reads it that way; the lookup test needs it just as a distinct
// component type.
class Mover : public Component {
 public:
  void Update(float dt) override { transform().Translate({0, 0, dt}); }
};

// Creates a recorded object from inside its own first Update, which puts the birth of a component
// in the middle of a frame.
class Spawner : public Component {
 public:
  explicit Spawner(Journal& journal) : journal_(journal) {}
  void Update(float) override {
    if (!spawned_) {
      spawned_ = true;
      GameObject::Create("spawned").AddComponent<Recorder>(journal_, "child");
    }
  }

 private:
  Journal& journal_;
  // Without this guard the second frame would spawn another child and add a second Awake and
  // OnEnable to the journal.
  bool spawned_ = false;
};

}  // namespace

TEST_F(EngineTest, HooksRunInOrderAcrossFrames) {
  GameObject& object = GameObject::Create("a");
  object.AddComponent<Recorder>(journal, "a");
  // Awake and OnEnable have run inside AddComponent, before any frame; Start waits for the first
  // tick and is not repeated in the second.
  EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable"}));
  Frames(2);
  EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update"}));

  journal.clear();
  Destroy(object);
  EXPECT_TRUE(journal.empty());  // deferred to the end of the frame
  Frames(1);
  EXPECT_EQ(journal, (Journal{"a:OnDisable", "a:OnDestroy"}));
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  // Destroyed components must also leave the lifecycle's own count, not merely become invisible to
  // Find.
  EXPECT_EQ(Lifecycle::ComponentCount(), 0u);
}

TEST_F(EngineTest, AwakeBatchWaitsForWiringAndInactiveObjectsWaitForActivation) {
  GameObject* hidden = nullptr;
  {
    // Holds back Awake while it is in scope. Its destructor at the closing brace lets the hooks
    // run, which is why the journal is empty inside the block and filled right after it.
    AwakeBatch batch;
    GameObject::Create("a").AddComponent<Recorder>(journal, "a");
    hidden = &GameObject::Create("hidden");
    // Deactivated before the component is added, so the end of the batch must pass it over. Its
    // Awake and OnEnable come later, directly inside SetActive(true), with no frame in between.
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(journal, "hidden");
    EXPECT_TRUE(journal.empty());
  }
  EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable"}));
  journal.clear();
  Frames(1);
  EXPECT_EQ(journal, (Journal{"a:Start", "a:Update"}));
  journal.clear();
  hidden->SetActive(true);
  EXPECT_EQ(journal, (Journal{"hidden:Awake", "hidden:OnEnable"}));
}

TEST_F(EngineTest, SetActiveRunsHooksDownTheHierarchy) {
  GameObject& parent = GameObject::Create("parent");
  GameObject& child = GameObject::Create("child", parent);
  GameObject& off = GameObject::Create("off", parent);
  // Switched off by its own flag before it gets a Recorder, so it has never awakened when the
  // parent is toggled below.
  off.SetActive(false);
  child.AddComponent<Recorder>(journal, "child");
  off.AddComponent<Recorder>(journal, "off");
  // Uses up Start, so the journal below holds just the hooks that toggling causes.
  Frames(1);
  journal.clear();

  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // activeSelf is the object's own flag and survives the parent's deactivation; activeInHierarchy
  // also depends on the ancestors.
  EXPECT_TRUE(child.activeSelf());
  Frames(1);  // no Update while inactive
  EXPECT_EQ(journal, (Journal{"child:OnDisable"}));
  journal.clear();
  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"child:OnEnable"}));  // "off" stays asleep

  journal.clear();
  // Disabling the component alone gives the same OnDisable, and the following frame must add no
  // Update.
  child.GetComponent<Recorder>()->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(journal, (Journal{"child:OnDisable"}));
}

TEST_F(EngineTest, FindByNameAndTagSeesOnlyActiveObjects) {
  GameObject& zone = GameObject::Create("Zone");
  zone.tag = "FirstVopros";
  GameObject& inner = GameObject::Create("Inner", zone);
  EXPECT_EQ(GameObject::Find("Inner"), &inner);
  EXPECT_EQ(GameObject::FindWithTag("FirstVopros"), &zone);
  zone.SetActive(false);
  EXPECT_EQ(GameObject::Find("Inner"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("FirstVopros"), nullptr);
  // Inner is hidden merely by its inactive parent, and this lookup still reaches it.
  EXPECT_EQ(GameObject::FindIncludingInactive("Inner"), &inner);
  zone.SetActive(true);
  // The tag is set after creation, so the search has to use the current tag; Zone and Other make
  // two.
  GameObject::Create("Other").tag = "FirstVopros";
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("FirstVopros").size(), 2u);
  Destroy(zone);
  EXPECT_EQ(GameObject::Find("Zone"), nullptr);  // already gone for lookups
}

TEST_F(EngineTest, WorldAndLocalTransforms) {
  GameObject& parent = GameObject::Create("parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  GameObject& child = GameObject::Create("child", parent);
  child.transform().SetLocalPosition({0, 0, 1});
  // The parent's 90 degree yaw turns the child's local +z into world +x: (10, 0, 0) + (1, 0, 0) =
  // (11, 0, 0).
  EXPECT_TRUE(child.transform().position() == Vector3(11, 0, 0));
  child.transform().SetPosition({10, 5, 0});
  // World (10, 5, 0) less the parent's (10, 0, 0) leaves (0, 5, 0), which a turn about y does not
  // change.
  EXPECT_TRUE(child.transform().localPosition() == Vector3(0, 5, 0));
  EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3);

  child.SetParent(nullptr);  // keeps its world pose
  EXPECT_TRUE(child.transform().position() == Vector3(10, 5, 0));
  EXPECT_EQ(parent.childCount(), 0u);
  EXPECT_EQ(child.scene(), parent.scene());
}

TEST_F(EngineTest, ComponentsAreFoundOnObjectsAndChildren) {
  GameObject& root = GameObject::Create("root");
  GameObject& child = GameObject::Create("child", root);
  Mover& mover = child.AddComponent<Mover>();
  EXPECT_EQ(root.GetComponent<Mover>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Mover>(), &mover);
  // The search upward starts at the object itself, so a component on the child is found from the
  // child.
  EXPECT_EQ(child.GetComponentInParent<Mover>(), &mover);
  EXPECT_EQ(mover.GetComponent<Mover>(), &mover);
  child.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Mover>(), nullptr);
  // Passing true brings inactive objects into the search.
  EXPECT_EQ(root.GetComponentInChildren<Mover>(true), &mover);
}

TEST_F(EngineTest, ComponentsCreatedDuringUpdateStartNextFrame) {
  GameObject::Create("spawner").AddComponent<Spawner>(journal);
  Frames(1);
  EXPECT_EQ(journal, (Journal{"child:Awake", "child:OnEnable"}));
  Frames(1);
  EXPECT_EQ(journal, (Journal{"child:Awake", "child:OnEnable", "child:Start", "child:Update"}));
}

TEST_F(EngineTest, DestroyingAComponentOrAParentEndsEverythingBelow) {
  GameObject& parent = GameObject::Create("parent");
  parent.AddComponent<Recorder>(journal, "p");
  Recorder& extra = parent.AddComponent<Recorder>(journal, "extra");
  GameObject::Create("child", parent).AddComponent<Recorder>(journal, "c");
  Frames(1);
  journal.clear();
  Destroy(extra);
  Frames(1);
  // The extra component is marked before the frame, so it gets no Update in it, and its closing
  // hooks run after the Updates of the others.
  EXPECT_EQ(journal, (Journal{"p:Update", "c:Update", "extra:OnDisable", "extra:OnDestroy"}));
  EXPECT_EQ(parent.components().size(), 1u);

  journal.clear();
  Destroy(parent);
  Destroy(parent.child(0));  // twice over: no harm
  Frames(1);
  // Both OnDisable hooks come before the first OnDestroy, parent ahead of child in each round.
  EXPECT_EQ(journal, (Journal{"p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
  EXPECT_EQ(Lifecycle::ComponentCount(), 0u);
}

TEST_F(EngineTest, UpdateMovesWithScaledTime) {
  GameObject& object = GameObject::Create("mover");
  object.AddComponent<Mover>();
  Frames(1, 0.25f);
  EXPECT_NEAR(object.transform().position().z, 0.25f, 1e-6);
  Time::SetTimeScale(0);
  Frames(1, 0.25f);
  EXPECT_NEAR(object.transform().position().z, 0.25f, 1e-6);
  Time::SetTimeScale(2);
  // The cap comes before the scale: 10 s becomes 1/3 s, doubled to 2/3 s, so z ends near 0.917.
  Frames(1, 10.0f);  // capped at a third of a second, then scaled
  EXPECT_NEAR(Time::unscaledDeltaTime(), Time::kDefaultMaximumDeltaTime, 1e-6);
  EXPECT_NEAR(object.transform().position().z, 0.25f + 2 * Time::kDefaultMaximumDeltaTime, 1e-5);
  // The frame at time scale zero is counted as well.
  EXPECT_EQ(Time::frameCount(), 3u);
}
