/*
 * Drives the AR scene scripts with stored scores and active flags as input, and reads the result
 * back from which objects end up active. The runner displays turn a score from the preferences
 * into a set of visible runners, so a test wires the runners and stores the score before the check
 * or frame that reads them. The watcher scripts are stepped frame by frame while a target is
 * switched on and off, and the last test follows a switch between the AR and the game view. One
 * display keeps its armed flag in a static member, which outlives a single component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ImageTracker.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "scenes/ARModeScript.h"
#include "scenes/ARUI.h"
#include "scenes/ARnoviyScript.h"
#include "scenes/ARzumiScript.h"
#include "scenes/LoadARbutton.h"
#include "scenes/RavaDevoeScript.h"
#include "scenes/YetAnotherARscript.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;

// The four runners of a display, all hidden.
struct Runners {
  // Plain pointers, so a copy of this struct refers to the same four objects.
  GameObject* green;
  GameObject* blue;
  GameObject* yellow;
  GameObject* red;

  // Creates the runners as children of the given parent and clears each one's own flag, so that a
  // letter in Shown can only come from the display under test.
  static Runners Make(GameObject& parent) {
    Runners r{&GameObject::Create("RunnerGreen", parent), &GameObject::Create("RunnerBlue", parent),
              &GameObject::Create("RunnerYellow", parent), &GameObject::Create("RunnerRed", parent)};
    for (auto* runner : {r.green, r.blue, r.yellow, r.red}) runner->SetActive(false);
    return r;
  }
  // The display gets the same pointers that Shown reads, so this has to run before the check or
  // the frame in which the display acts.
  void AssignTo(scenes::RunnerDisplay& display) const {
    display.RunnerGreen = green;
    display.RunnerBlue = blue;
    display.RunnerYellow = yellow;
    display.RunnerRed = red;
  }
  // Appends one letter per active runner in the fixed order G, B, Y, R, so the string does not
  // depend on the order of switching: green and blue give "GB", none gives "". It reads each
  // runner's own flag, so an inactive parent would not change the answer.
  std::string Shown() const {
    std::string s;
    if (green->activeSelf()) s += "G";
    if (blue->activeSelf()) s += "B";
    if (yellow->activeSelf()) s += "Y";
    if (red->activeSelf()) s += "R";
    return s;
  }
};

class ARTest : public showcasetest::ShowcaseTest {};

// The bands begin at 100, 200, 400 and 600 points, lower bound included, and each adds one runner
// to those before it: 399 shows "GB", 400 shows "GBY". The progress state is named after the range
// below the band, so 400 points play "From200to400". Below 100, negative totals included, nothing
// is played and no runner appears, but the number is still written out.
TEST_F(ARTest, RavadevoDisplayShowsPointsProgressAndRunnersByBand) {
  struct Case {
    int points;
    // When false the score is never written, which checks that a missing key reads as 0.
    bool stored;
    const char* text;
    const char* runners;
    const char* state;  // empty: no progress state played
  };
  // The rows sit on both sides of each band edge, where a wrong comparison would show first.
  const Case cases[] = {
      {0, false, "0", "", ""},
      {99, true, "99", "", ""},
      {100, true, "100", "G", "From0to100"},
      {199, true, "199", "G", "From0to100"},
      {200, true, "200", "GB", "From100to200"},
      {399, true, "399", "GB", "From100to200"},
      {400, true, "400", "GBY", "From200to400"},
      {599, true, "599", "GBY", "From200to400"},
      {600, true, "600", "GBYR", "From400to600"},
      {5000, true, "5000", "GBYR", "From400to600"},
      {-20, true, "-20", "", ""},
  };
  for (const auto& c : cases) {
    // Each row starts over, so runners, animator history and stored score from the row before
    // cannot leak in.
    showcasetest::FreshLaunch();
    if (c.stored) engine::Prefs::SetInt("allScore", c.points);
    auto& root = GameObject::Create("Ravadevo");
    auto& display = root.AddComponent<scenes::RavaDevoeScript>();
    const Runners runners = Runners::Make(root);
    runners.AssignTo(display);
    auto& bar = AnimatorOn(GameObject::Create("ProgressBar", root));
    display.ProgressBarAnimator = &bar;
    display.GamersRatingPanel = &GameObject::Create("Points", root).AddComponent<engine::Text>();
    // Called directly, so no frame has to pass before the results are read.
    display.Check();
    EXPECT_EQ(display.GamersRatingPanel->text, c.text);
    EXPECT_EQ(runners.Shown(), c.runners) << c.points;
    EXPECT_EQ(display.gamersRating(), c.points);
    // Counts the play entries in the animator's history, because Played alone would not notice a
    // state that was started twice.
    int plays = 0;
    for (const auto& entry : bar.history())
      plays += entry.kind == engine::Animator::Entry::Kind::Play ? 1 : 0;
    if (std::string(c.state).empty()) {
      EXPECT_EQ(plays, 0) << c.points;
    } else {
      EXPECT_EQ(plays, 1) << c.points;
      EXPECT_TRUE(Played(bar, c.state)) << c.points;
    }
  }
}

// 650 points show all four runners, and the later 10 lies below the first band. The second check
// still leaves them on, since a display only ever switches runners on.
TEST_F(ARTest, DisplaysNeverSwitchARunnerOff) {
  auto& root = GameObject::Create("Ravadevo");
  auto& display = root.AddComponent<scenes::RavaDevoeScript>();
  const Runners runners = Runners::Make(root);
  runners.AssignTo(display);
  engine::Prefs::SetInt("allScore", 650);
  display.Check();
  engine::Prefs::SetInt("allScore", 10);
  display.Check();
  EXPECT_EQ(runners.Shown(), "GBYR");
}

// The two displays differ at the low end: a best score of 0 already earns green and only a
// negative one shows nothing, while a total of 0 shows no runner. Higher up the bands match, so
// 250 gives "GB" and 700 gives "GBYR".
TEST_F(ARTest, BestScoreZeroShowsGreenInARModeButAllScoreZeroShowsNoneInARzumi) {
  struct Case {
    int best;
    const char* runners;
  };
  for (const Case c : {Case{0, "G"}, Case{-1, ""}, Case{150, "G"}, Case{250, "GB"}, Case{700, "GBYR"}}) {
    showcasetest::FreshLaunch();
    engine::Prefs::SetInt("BestScore", c.best);
    engine::Prefs::SetInt("allScore", 0);
    auto& root = GameObject::Create("AR");
    auto& best = root.AddComponent<scenes::ARModeScript>();
    const Runners bestRunners = Runners::Make(root);
    bestRunners.AssignTo(best);
    auto& total = root.AddComponent<scenes::ARzumiScript>();
    // The second display gets its own set under another parent, so a runner lit by one display
    // cannot be counted for the other.
    const Runners totalRunners = Runners::Make(GameObject::Create("Other", root));
    totalRunners.AssignTo(total);
    Frames(1);
    EXPECT_EQ(bestRunners.Shown(), c.runners) << c.best;
    EXPECT_EQ(totalRunners.Shown(), "");
  }
}

// The first frame reads -5 and shows nothing. The 900 stored afterwards would light all four, so
// the empty result after three more frames proves that the score is not read again.
TEST_F(ARTest, ARModeReadsTheBestScoreOnlyWhenItStarts) {
  auto& root = GameObject::Create("AR");
  auto& best = root.AddComponent<scenes::ARModeScript>();
  const Runners runners = Runners::Make(root);
  runners.AssignTo(best);
  engine::Prefs::SetInt("BestScore", -5);
  Frames(1);
  engine::Prefs::SetInt("BestScore", 900);
  Frames(3);
  EXPECT_EQ(runners.Shown(), "");
}

// The static flag stays armed while the object is inactive and is spent by the first frame that
// runs: 150 points give "G". The later 450 has no effect until the flag is set by hand, and then
// one frame brings "GBY" and clears it again.
TEST_F(ARTest, ARzumiActsInTheFirstFrameItRunsAndThenOnlyWhenArmedAgain) {
  engine::Prefs::SetInt("allScore", 150);
  auto& group = GameObject::Create("ARGroup");
  // Switched off before the component is added, so the display gets no frame until the group is
  // activated.
  group.SetActive(false);  // not running yet
  auto& total = group.AddComponent<scenes::ARzumiScript>();
  const Runners runners = Runners::Make(GameObject::Create("Runners"));
  runners.AssignTo(total);
  Frames(2);
  EXPECT_TRUE(scenes::ARzumiScript::isactive);
  EXPECT_EQ(runners.Shown(), "");
  group.SetActive(true);
  Frames(1);
  EXPECT_EQ(runners.Shown(), "G");
  EXPECT_FALSE(scenes::ARzumiScript::isactive);
  engine::Prefs::SetInt("allScore", 450);
  Frames(3);
  EXPECT_EQ(runners.Shown(), "G");
  scenes::ARzumiScript::isactive = true;
  Frames(1);
  EXPECT_EQ(runners.Shown(), "GBY");
  EXPECT_FALSE(scenes::ARzumiScript::isactive);
}

// The flag is static, so a display that came before may have left it false. Adding a component has
// to arm it again, or 300 points would leave the new, hidden runners dark instead of showing "GB".
TEST_F(ARTest, ANewARzumiDisplayIsArmedForItsFreshRunners) {
  scenes::ARzumiScript::isactive = false;  // spent by an earlier visit
  engine::Prefs::SetInt("allScore", 300);
  auto& total = GameObject::Create("AR").AddComponent<scenes::ARzumiScript>();
  const Runners runners = Runners::Make(GameObject::Create("Runners"));
  runners.AssignTo(total);
  Frames(1);
  EXPECT_EQ(runners.Shown(), "GB");
}

// Counts how often its object is shown and hidden.
class Switches : public engine::Component {
 public:
  // Adding the component to an active object already calls OnEnable, so this count starts at one
  // there and not at zero.
  int shown = 0;
  int hidden = 0;
  void OnEnable() override { ++shown; }
  void OnDisable() override { ++hidden; }
};

// Both watchers act on a change of the target and not on its state. Found hides the panel, lost
// shows it, and between two changes the panel may be switched by others without being overruled.
// The two scripts share one target but have separate panels, so each is checked on its own.
TEST_F(ARTest, WatchersSwitchTheirPanelOncePerChangeOfTheTarget) {
  auto& target = GameObject::Create("ImageTarget");
  target.SetActive(false);
  auto& search = GameObject::Create("SearchPanel");
  auto& searchSwitches = search.AddComponent<Switches>();
  auto& canvas = GameObject::Create("Canvas");
  auto& canvasSwitches = canvas.AddComponent<Switches>();
  auto& watchers = GameObject::Create("Watchers");
  auto& ui = watchers.AddComponent<scenes::ARUI>();
  ui.SearchPanel = &search;
  ui.ImageTarget = &target;
  auto& other = watchers.AddComponent<scenes::YetAnotherARscript>();
  other.Canvas = &canvas;
  other.ImageTarget = &target;
  Frames(3);
  EXPECT_TRUE(search.activeSelf());  // lost from the start: left as it is
  EXPECT_EQ(searchSwitches.hidden, 0);

  target.SetActive(true);  // found
  Frames(3);
  EXPECT_FALSE(search.activeSelf());
  EXPECT_FALSE(canvas.activeSelf());
  EXPECT_TRUE(ui.isOn);
  EXPECT_TRUE(other.targetSeen());
  search.SetActive(true);  // somebody shows it: the watcher does not fight back without a change
  canvas.SetActive(true);
  Frames(3);
  EXPECT_TRUE(search.activeSelf());
  EXPECT_TRUE(canvas.activeSelf());
  // Hidden by hand so that the next change, target lost, has something to show.
  search.SetActive(false);
  canvas.SetActive(false);

  target.SetActive(false);  // lost
  Frames(3);
  EXPECT_TRUE(search.activeSelf());
  EXPECT_TRUE(canvas.activeSelf());
  target.SetActive(true);  // found again
  Frames(3);
  EXPECT_FALSE(search.activeSelf());
  EXPECT_FALSE(canvas.activeSelf());
  // Found, lost, found: hidden (twice by hand and twice by the watcher), shown once by the watcher.
  EXPECT_EQ(searchSwitches.hidden, 3);
  EXPECT_EQ(searchSwitches.shown, 3);  // Awake's enable, once by hand, once by the watcher
  // The canvas goes through the same switches as the search panel, and its hides add up as found,
  // by hand, found again.
  EXPECT_EQ(canvasSwitches.hidden, 3);
}

// The target is inactive in the hierarchy because its parent is off, yet its own flag is still
// true. The watcher goes by that own flag, so it treats the target as found and hides the panel.
TEST_F(ARTest, TargetCountsOnByItsOwnFlagWhateverItsParents) {
  auto& parent = GameObject::Create("Session");
  auto& target = GameObject::Create("ImageTarget", parent);
  parent.SetActive(false);
  auto& search = GameObject::Create("SearchPanel");
  auto& ui = GameObject::Create("Watcher").AddComponent<scenes::ARUI>();
  ui.SearchPanel = &search;
  ui.ImageTarget = &target;
  Frames(1);
  EXPECT_FALSE(search.activeSelf());
}

// Unlike the other watchers this one latches: the first target found among the twelve hides the
// panel and sets isyes, and from then on neither a find nor a loss touches the panel.
TEST_F(ARTest, ARnoviyHidesItsPanelOnceForGood) {
  auto& panel = GameObject::Create("Panel");
  auto& switches = panel.AddComponent<Switches>();
  auto& watcher = GameObject::Create("Watcher").AddComponent<scenes::ARnoviyScript>();
  watcher.Panel = &panel;
  std::vector<GameObject*> targets;
  // Slots count from 0 and names from 1, so slot 11 holds ImageTarget12. The targets() entries
  // point at the watcher's own fields, which is why they are dereferenced for the assignment.
  for (int i = 0; i < 12; ++i) {
    auto& target = GameObject::Create("ImageTarget" + std::to_string(i + 1));
    target.SetActive(false);
    targets.push_back(&target);
    *watcher.targets()[static_cast<std::size_t>(i)] = &target;
  }
  Frames(3);
  EXPECT_TRUE(panel.activeSelf());
  // The last slot is used first, which shows that the scan reaches the end of the list.
  targets[11]->SetActive(true);  // the twelfth is found
  Frames(1);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_TRUE(watcher.isyes);
  panel.SetActive(true);
  targets[3]->SetActive(true);  // then another
  Frames(2);
  EXPECT_TRUE(panel.activeSelf());  // not hidden again
  panel.SetActive(false);
  targets[3]->SetActive(false);
  targets[11]->SetActive(false);
  Frames(2);
  EXPECT_FALSE(panel.activeSelf());  // lost: never shown again by the watcher
  // One hide came from the watcher and one was done by hand above; a third would mean that the
  // latch had failed.
  EXPECT_EQ(switches.hidden, 2);
}

// The batch holds back the start-up of the new components until it is reset, so the switcher finds
// its references already set. It sits in an optional so that the test can end it at a chosen point
// and not at the end of the scope.
TEST_F(ARTest, TrackingObjectIsOnDuringTheFirstSecondThenOffUntilTheARView) {
  std::optional<engine::AwakeBatch> batch;
  batch.emplace();
  auto& tracking = GameObject::Create("ARSession");
  tracking.SetActive(false);
  auto& arCamera = GameObject::Create("ARCamera");
  auto& gameCamera = GameObject::Create("GameCamera");
  auto& canvases = GameObject::Create("Canvases");
  auto& otherCanvases = GameObject::Create("OtherCanvases");
  auto& world = GameObject::Create("World");
  auto& switcher = GameObject::Create("LoadAR").AddComponent<scenes::LoadARbutton>();
  switcher.ARTracking = &tracking;
  switcher.AR_Camera = &arCamera;
  switcher.Game_Camera = &gameCamera;
  switcher.Canvases = &canvases;
  switcher.OtherCanvases = &otherCanvases;
  switcher.game = &world;
  batch.reset();  // created: the tracking goes on
  EXPECT_TRUE(tracking.activeSelf());
  RunFor(0.95f);
  EXPECT_TRUE(tracking.activeSelf());
  // 0.95 and 0.1 seconds add up to 1.05, just past the one second for which tracking stays on.
  RunFor(0.1f);
  EXPECT_FALSE(tracking.activeSelf());

  switcher.AR();
  // One table serves both directions, because Game has to leave each object in the opposite state
  // of AR: the world is off in AR and on in the game.
  const std::pair<GameObject*, bool> inAR[] = {{&world, false},        {&tracking, true},
                                               {&arCamera, true},      {&canvases, false},
                                               {&otherCanvases, true}, {&gameCamera, false}};
  for (const auto& [object, on] : inAR) EXPECT_EQ(object->activeSelf(), on) << object->name;
  switcher.Game();
  for (const auto& [object, on] : inAR) EXPECT_EQ(object->activeSelf(), !on) << object->name;
}

}  // namespace
