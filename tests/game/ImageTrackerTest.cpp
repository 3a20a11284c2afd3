// The AR view's image targets: the simulated tracker, another source plugged in, and the
// chain from a tracked image to the search panel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

#include "engine/ImageTracker.h"
#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "scenes/ARUI.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;

// Gives each test an ImageTracker with two inactive target objects, and checks that they are
// switched on and off with the images they stand for. A test changes what is seen through the
// shared ImageTracker::Simulated() source, the T key or a source of its own, runs frames, then
// reads activeSelf on the targets. The tracker passes a change on while a frame runs, so a check
// made before the frame still finds the old state. Switching the session object off is the
// exception and acts at once.
class ImageTrackerTest : public showcasetest::ShowcaseTest {
 protected:
  void SetUp() override {
    ShowcaseTest::SetUp();
    session = &GameObject::Create("ARSession");
    tracker = &session->AddComponent<engine::ImageTracker>();
    box = &GameObject::Create("PizzaBox");
    box->SetActive(false);
    side = &GameObject::Create("PizzaSide");
    side->SetActive(false);
    // BoxTop must be added first: the key test relies on the first target being toggled while
    // toggleImage is left alone.
    tracker->AddTarget("BoxTop", *box);
    tracker->AddTarget("BoxSide", *side);
  }
  GameObject* session = nullptr;
  engine::ImageTracker* tracker = nullptr;
  GameObject* box = nullptr;
  GameObject* side = nullptr;
};

TEST_F(ImageTrackerTest, TargetsFollowTheirImagesFromTheNextFrame) {
  Frames(1);
  EXPECT_FALSE(box->activeSelf());
  engine::ImageTracker::Simulated().SetTracked("BoxTop", true);
  // SetTracked changes only the source. The target is still off because no frame has run since.
  EXPECT_FALSE(box->activeSelf());
  Frames(1);
  EXPECT_TRUE(box->activeSelf());
  EXPECT_FALSE(side->activeSelf());
  engine::ImageTracker::Simulated().SetTracked("BoxSide", true);
  // Both changes land in the same frame, so one target must go off and the other on together.
  engine::ImageTracker::Simulated().SetTracked("BoxTop", false);
  Frames(1);
  EXPECT_FALSE(box->activeSelf());
  EXPECT_TRUE(side->activeSelf());
}

TEST_F(ImageTrackerTest, TheKeyTogglesTheFirstTargetsImage) {
  engine::Input::FeedKey(engine::Key::T, true);
  Frames(1);
  EXPECT_TRUE(box->activeSelf());
  Frames(3);  // held: no repeat
  EXPECT_TRUE(box->activeSelf());
  engine::Input::FeedKey(engine::Key::T, false);
  // The release needs a frame of its own. Without it the key would look held throughout and the
  // second press would not count.
  Frames(1);
  engine::Input::FeedKey(engine::Key::T, true);
  Frames(1);
  EXPECT_FALSE(box->activeSelf());
  EXPECT_FALSE(side->activeSelf());

  tracker->toggleImage = "BoxSide";
  engine::Input::FeedKey(engine::Key::T, false);
  Frames(1);
  engine::Input::FeedKey(engine::Key::T, true);
  Frames(1);
  EXPECT_TRUE(side->activeSelf());
}

TEST_F(ImageTrackerTest, SwitchedOffTheSessionLosesEveryTargetAndTheKeyDoesNothing) {
  engine::ImageTracker::Simulated().SetTracked("BoxTop", true);
  Frames(1);
  ASSERT_TRUE(box->activeSelf());
  session->SetActive(false);
  // No frame runs between the switch-off and this check, so the targets must be hidden by the
  // deactivation itself.
  EXPECT_FALSE(box->activeSelf());
  engine::Input::FeedKey(engine::Key::T, true);
  Frames(2);
  EXPECT_FALSE(box->activeSelf());
  EXPECT_TRUE(engine::ImageTracker::Simulated().IsTracked("BoxTop"));  // the box is still in view
  session->SetActive(true);
  Frames(1);
  EXPECT_TRUE(box->activeSelf());
}

// A camera-based tracker in miniature: sees one image, at a pose.
class FixedSource : public engine::ImageTrackingSource {
 public:
  bool IsTracked(std::string_view image) const override { return image == "BoxSide"; }
  // Gives the same pose whatever the name. Only BoxSide is ever reported as tracked, so only that
  // target can show the pose.
  std::optional<engine::ImagePose> PoseOf(std::string_view) const override {
    return engine::ImagePose{{1, 2, 3}, engine::Quaternion::Euler(0, 90, 0)};
  }
};

TEST_F(ImageTrackerTest, AnotherSourcePlugsInAndPlacesItsTargets) {
  tracker->SetSource(std::make_shared<FixedSource>());
  engine::ImageTracker::Simulated().SetTracked("BoxTop", true);  // ignored now
  // Toggling here would turn BoxTop off in the simulation, which the last check of this test would
  // notice.
  engine::Input::FeedKey(engine::Key::T, true);
  Frames(1);
  EXPECT_FALSE(box->activeSelf());
  EXPECT_TRUE(side->activeSelf());
  EXPECT_EQ(side->transform().localPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(side->transform().localRotation(), engine::Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(engine::ImageTracker::Simulated().IsTracked("BoxTop"));  // the key left the simulation alone
}

TEST_F(ImageTrackerTest, TheWholeChainFromImageToSearchPanel) {
  auto& search = GameObject::Create("SearchPanel");
  auto& ui = GameObject::Create("Watcher").AddComponent<scenes::ARUI>();
  ui.SearchPanel = &search;
  ui.ImageTarget = box;
  // Two frames leave room for the tracker to change the box in one and for the panel to follow in
  // the next.
  Frames(2);
  EXPECT_TRUE(search.activeSelf());
  engine::ImageTracker::Simulated().SetTracked("BoxTop", true);
  Frames(2);
  EXPECT_FALSE(search.activeSelf());
  engine::ImageTracker::Simulated().SetTracked("BoxTop", false);
  Frames(2);
  EXPECT_TRUE(search.activeSelf());
}

}  // namespace
