/*
 * Drives the showcase's navigation: switching between the start, Ravadevo and AR groups, the start
 * and instruction screens, the object that persists across scenes, and the binder that fills the
 * menu controller. The tests build small object trees by hand, call the handlers directly and
 * advance time by ticking the engine. They then read active flags, button state, text and the
 * animators' recorded plays and triggers. Some of the code works through static fields and saved
 * prefs, so each test begins from the fixture's fresh launch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "scenes/ARzumiScript.h"
#include "scenes/DontDestroy.h"
#include "scenes/EnableScenScript.h"
#include "scenes/MejScene.h"
#include "scenes/RavaDevoeScript.h"
#include "scenes/Scene1.h"
#include "scenes/ScroptWithGamoobjects.h"
#include "scenes/StartGame.h"
#include "screens/UIController.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;

// The groups and controls MejScene switches, hand-made.
class MejSceneTest : public showcasetest::ShowcaseTest {
 protected:
  // Builds the state before the first tap: the start group and Zumi are shown, the other groups
  // are hidden and both buttons are locked. The AwakeBatch lives until the end of this function,
  // so every field below is assigned while it is still open. The UIController field is not
  // assigned here; the test that needs one sets it.
  void SetUp() override {
    ShowcaseTest::SetUp();
    engine::AwakeBatch batch;
    auto& root = GameObject::Create("Ravadevo");
    mej = &root.AddComponent<scenes::MejScene>();
    start = &GameObject::Create("Scene1", root);
    ravadevo = &GameObject::Create("Scene2", root);
    ar = &GameObject::Create("Scene3", root);
    arCamera = &GameObject::Create("ARcamera", root);
    zumi = &GameObject::Create("Zumi", root);
    plashka1 = &GameObject::Create("plashka1", *ravadevo);
    plashka2 = &GameObject::Create("plashka2", *ravadevo);
    for (auto* hidden : {ravadevo, ar, arCamera, plashka1, plashka2}) hidden->SetActive(false);
    mej->Scene1 = start;
    mej->Scene2 = ravadevo;
    mej->Scene3 = ar;
    mej->ARcamera = arCamera;
    mej->Zumi = zumi;
    mej->plashka1 = plashka1;
    mej->plashka2 = plashka2;
    mej->StartRavadevoMenu = &AnimatorOn(GameObject::Create("StartRavadevoMenu", *ravadevo));
    mej->ZumiAnim = &AnimatorOn(*zumi);
    auto& home = GameObject::Create("HomeButtonInRavadevo", *ravadevo);
    mej->HomeButtonInRavadevo = &AnimatorOn(home);
    homeButton = &home.AddComponent<engine::Button>();
    // Locked on purpose, as is the AR button below, so that a test finding them usable knows the
    // code under test unlocked them.
    homeButton->interactable = false;
    auto& arKnob = GameObject::Create("ARknopochka", *ravadevo);
    mej->ARknopochka = &AnimatorOn(arKnob);
    arButton = &arKnob.AddComponent<engine::Button>();
    arButton->interactable = false;
    // The display hangs under the root, not under one of the switched groups, so hiding a group
    // does not deactivate it.
    display = &GameObject::Create("Display", root).AddComponent<scenes::RavaDevoeScript>();
    display->GamersRatingPanel = &GameObject::Create("Points", root).AddComponent<engine::Text>();
    mej->RavaDevoeScript = display;
  }
  // True only when both buttons are free. A false result can therefore mean that just one is
  // locked, which is why the Zapusk1 test checks them one by one before the wait ends.
  bool Interactable() const { return homeButton->interactable && arButton->interactable; }

  scenes::MejScene* mej = nullptr;
  GameObject* start = nullptr;
  GameObject* ravadevo = nullptr;
  GameObject* ar = nullptr;
  GameObject* arCamera = nullptr;
  GameObject* zumi = nullptr;
  GameObject* plashka1 = nullptr;
  GameObject* plashka2 = nullptr;
  engine::Button* homeButton = nullptr;
  engine::Button* arButton = nullptr;
  scenes::RavaDevoeScript* display = nullptr;
};

// Zapusk1 works in two steps. The menu controller is told at once: its StartBack gets the trigger
// and MoreButtonBool is cleared. The groups, animations, buttons and score text change only after
// the wait.
TEST_F(MejSceneTest, Zapusk1OpensTheRavadevoAndItsButtonsOnlyAfterOneSecond) {
  engine::Prefs::SetInt("allScore", 123);
  auto& ui = GameObject::Create("UIController").AddComponent<screens::UIController>();
  ui.StartBack = &AnimatorOn(GameObject::Create("StartBack"));
  ui.MoreButtonBool = true;
  mej->UIController = &ui;

  mej->Zapusk1();
  EXPECT_EQ(ui.StartBack->lastTrigger(), "ButtonOff");
  EXPECT_FALSE(ui.MoreButtonBool);
  // The checks fall at 0.95 s and 1.05 s, one 0.05 s frame on either side of the one-second wait,
  // so rounding in the summed steps cannot tip the result.
  RunFor(0.95f);
  EXPECT_TRUE(start->activeSelf());
  EXPECT_FALSE(ravadevo->activeSelf());
  EXPECT_FALSE(homeButton->interactable);
  EXPECT_FALSE(arButton->interactable);
  EXPECT_EQ(display->GamersRatingPanel->text, "");
  RunFor(0.1f);
  EXPECT_FALSE(start->activeSelf());
  EXPECT_TRUE(ravadevo->activeSelf());
  EXPECT_TRUE(Played(*mej->HomeButtonInRavadevo, "On"));
  EXPECT_TRUE(Played(*mej->ARknopochka, "On"));
  EXPECT_TRUE(Interactable());
  // The text was still empty before the wait ended, so the saved allScore is written to the
  // display as the Ravadevo opens, not when the button is pressed.
  EXPECT_EQ(display->GamersRatingPanel->text, "123");
}

// The fixture leaves mej->UIController unassigned, so the delayed step has to run to its end
// without a menu to notify.
TEST_F(MejSceneTest, Zapusk1WorksWithoutAMenuController) {
  mej->Zapusk1();
  RunFor(1.05f);
  EXPECT_TRUE(ravadevo->activeSelf());
  EXPECT_TRUE(Interactable());
}

TEST_F(MejSceneTest, Zapusk2GoesBackToTheStartGroup) {
  start->SetActive(false);
  ravadevo->SetActive(true);
  // No frame is ticked after this call: unlike Zapusk1, going back switches the groups
  // immediately.
  mej->Zapusk2();
  EXPECT_TRUE(start->activeSelf());
  EXPECT_FALSE(ravadevo->activeSelf());
}

// Unlike Zapusk1, OK_button plays "On" for the home button only, yet it unlocks both buttons. Zumi
// is hidden within the same call, but its "ZumiPoka" play stays in the animator's history and can
// still be checked.
TEST_F(MejSceneTest, OkButtonLeavesTheARButtonsAnimationAloneButFreesItOneFrameLater) {
  ravadevo->SetActive(true);
  mej->OK_button();
  EXPECT_TRUE(Played(*mej->StartRavadevoMenu, "Off"));
  EXPECT_TRUE(Played(*mej->ZumiAnim, "ZumiPoka"));
  EXPECT_TRUE(Played(*mej->HomeButtonInRavadevo, "On"));
  EXPECT_FALSE(Played(*mej->ARknopochka, "On"));
  EXPECT_FALSE(zumi->activeSelf());
  // The unlock is deferred, so the buttons must not react in the frame of the press itself; a
  // single tick is enough to free them.
  EXPECT_FALSE(Interactable());
  Frames(1);
  EXPECT_TRUE(Interactable());
  EXPECT_FALSE(Played(*mej->ARknopochka, "On"));
}

// The static isactive is a one-shot arming flag. While it is true, the next frame in which the AR
// display runs shows the runner for the total and clears it. ObratnoMode sets it again, so each
// entry into AR mode shows the runner once.
TEST_F(MejSceneTest, ARmodeAndBackRearmTheARRunnersOnce) {
  engine::Prefs::SetInt("allScore", 640);
  start->SetActive(false);
  ravadevo->SetActive(true);
  auto& total = GameObject::Create("ARRunners", *ar).AddComponent<scenes::ARzumiScript>();
  auto& green = GameObject::Create("Green", *ar);
  green.SetActive(false);
  total.RunnerGreen = &green;

  mej->ARmode();
  EXPECT_TRUE(ar->activeSelf());
  EXPECT_TRUE(arCamera->activeSelf());
  EXPECT_FALSE(ravadevo->activeSelf());
  Frames(1);
  EXPECT_TRUE(green.activeSelf());
  EXPECT_FALSE(scenes::ARzumiScript::isactive);

  // Hidden by hand, so that finding it shown after the second ARmode proves a new arming and not a
  // leftover from the first.
  green.SetActive(false);
  plashka1->SetActive(false);
  mej->ObratnoMode();
  EXPECT_TRUE(plashka1->activeSelf());
  EXPECT_TRUE(plashka2->activeSelf());
  EXPECT_FALSE(ar->activeSelf());
  EXPECT_FALSE(arCamera->activeSelf());
  EXPECT_FALSE(start->activeSelf());
  EXPECT_TRUE(ravadevo->activeSelf());
  EXPECT_TRUE(Interactable());
  EXPECT_EQ(display->GamersRatingPanel->text, "640");
  EXPECT_TRUE(scenes::ARzumiScript::isactive);
  Frames(2);  // the AR group is hidden: the display waits for its first frame
  EXPECT_TRUE(scenes::ARzumiScript::isactive);
  mej->ARmode();
  Frames(1);
  EXPECT_TRUE(green.activeSelf());
  EXPECT_FALSE(scenes::ARzumiScript::isactive);
  // Were the flag still set, one of the next three frames would show the runner again.
  green.SetActive(false);
  Frames(3);  // once only
  EXPECT_FALSE(green.activeSelf());
}

// The start group is tried hidden and then shown, and it ends hidden both times: the method sets
// the state and does not toggle it.
TEST_F(MejSceneTest, ObratnoModeHidesTheStartGroupEvenIfItWasNotShown) {
  start->SetActive(false);
  ar->SetActive(true);
  mej->ObratnoMode();
  EXPECT_FALSE(start->activeSelf());
  start->SetActive(true);
  mej->ObratnoMode();
  EXPECT_FALSE(start->activeSelf());
}

// Destroys the object while the one-second wait is pending, then runs past its end. Only the log
// is read afterwards, because the fixture's pointers lead to objects under the destroyed root.
TEST_F(MejSceneTest, TheWaitingRoutineEndsWithItsObject) {
  mej->Zapusk1();
  engine::Destroy(mej->gameObject());
  RunFor(1.5f);  // nothing resumes into the destroyed scene objects
  EXPECT_TRUE(engine::Log::Lines().empty());
}

class StartScreenTest : public showcasetest::ShowcaseTest {};

TEST_F(StartScreenTest, StartGameeSetsTheSpeedWhetherOrNotARunIsOn) {
  for (const bool running : {false, true}) {
    // Each round needs its own launch, or the second would run beside the objects and statics of
    // the first.
    showcasetest::FreshLaunch();
    auto& object = GameObject::Create("StartGame");
    auto& start = object.AddComponent<scenes::StartGame>();
    start.Animator = &AnimatorOn(GameObject::Create("Camera"));
    start.StartBack = &AnimatorOn(GameObject::Create("StartBack"));
    shared::Statistic::isGameStart = running;
    // Both starting speeds, 0 and 9, differ from the expected 3, so the check cannot pass unless
    // StartGamee really writes the speed.
    shared::Statistic::Speed = running ? 9.0f : 0.0f;
    start.StartGamee();
    EXPECT_FLOAT_EQ(shared::Statistic::Speed, 3.0f);
    EXPECT_EQ(start.Animator->lastTrigger(), "Menu");
    EXPECT_EQ(start.StartBack->lastTrigger(), "off");
  }
}

TEST_F(StartScreenTest, ExitQuitsTheApplication) {
  auto& start = GameObject::Create("StartGame").AddComponent<scenes::StartGame>();
  EXPECT_FALSE(engine::Application::isQuitRequested());
  start.Exit();
  EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(StartScreenTest, InstructionScreenShowsItsPanelThenLoadsTheRavadevoAtOnce) {
  // Counts how often scene 1 is built, which shows the moment the load really happens and not just
  // that it was requested.
  int builtOne = 0;
  engine::SceneManager::Register(0, "Main", [](engine::Scene&) {
    auto& screen = GameObject::Create("Instruction");
    auto& instruction = screen.AddComponent<scenes::Scene1>();
    instruction.StartP = &GameObject::Create("StartP", screen);
    instruction.Instruct = &GameObject::Create("Instruct", screen);
    instruction.LoadScreen = &GameObject::Create("LoadScreen", screen);
    instruction.Instruct->SetActive(false);
    instruction.LoadScreen->SetActive(false);
  });
  engine::SceneManager::Register(1, "Ravadevo", [&](engine::Scene&) { ++builtOne; });
  engine::SceneManager::LoadScene(0);
  auto* screen = GameObject::Find("Instruction");
  ASSERT_NE(screen, nullptr);
  auto& instruction = *screen->GetComponent<scenes::Scene1>();
  instruction.InstructPanel();
  EXPECT_FALSE(instruction.StartP->activeSelf());
  EXPECT_TRUE(instruction.Instruct->activeSelf());
  {
    engine::Engine::Busy busy;  // as from a button: the load waits for the frame's end
    instruction.Scene2();
  }
  // The old screen has to be read before the next tick, since that tick performs the load and
  // replaces the scene that owns it. Until then the loading panel is visible and builtOne is still
  // 0.
  EXPECT_FALSE(instruction.Instruct->activeSelf());
  EXPECT_TRUE(instruction.LoadScreen->activeSelf());
  EXPECT_EQ(builtOne, 0);
  Frames(1);
  EXPECT_EQ(builtOne, 1);
  EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 1);
}

// Follows the group through scenes 0, 1 and 0 again: shown, hidden, shown. A frame is ticked after
// each load because the component reacts when it runs, not during the load.
TEST_F(StartScreenTest, PersistentStaffShowsInSceneZeroOnlyAndOnlyWhatItShowed) {
  engine::SceneManager::Register(0, "Main", [](engine::Scene&) {});
  engine::SceneManager::Register(1, "Ravadevo", [](engine::Scene&) {});
  engine::SceneManager::LoadScene(0);
  GameObject* staff = nullptr;
  scenes::EnableScenScript* enabler = nullptr;
  {
    engine::AwakeBatch batch;
    auto& keeper = GameObject::Create("ZumiSky");
    keeper.AddComponent<scenes::DontDestroy>();
    enabler = &keeper.AddComponent<scenes::EnableScenScript>();
    staff = &GameObject::Create("AllTheStaff", keeper);
    // Hidden before the first frame, so its later appearance must come from the component and not
    // from the default active state.
    staff->SetActive(false);
    enabler->AllTheStaff = staff;
  }
  Frames(1);
  EXPECT_TRUE(staff->activeSelf());
  EXPECT_TRUE(enabler->shown());
  engine::SceneManager::LoadScene(1);
  ASSERT_EQ(GameObject::Find("ZumiSky"), &enabler->gameObject());  // survived the load
  Frames(1);
  EXPECT_FALSE(staff->activeSelf());
  Frames(2);
  EXPECT_FALSE(staff->activeSelf());
  engine::SceneManager::LoadScene(0);
  Frames(1);
  EXPECT_TRUE(staff->activeSelf());

  // Started in scene 1, it never showed the group, so it does not hide it either.
  engine::SceneManager::LoadScene(1);
  Frames(1);
  auto& other = GameObject::Create("Other").AddComponent<scenes::EnableScenScript>();
  auto& group = GameObject::Create("Group");
  other.AllTheStaff = &group;
  Frames(2);
  // A new object starts active, so a component that hid its group in every scene but 0 would fail
  // here. This one never showed the group, and shown() stays false.
  EXPECT_TRUE(group.activeSelf());
  EXPECT_FALSE(other.shown());
}

TEST_F(StartScreenTest, BinderHandsTheControllerItsCanvasGroupsAndPanelAnimators) {
  auto& ui = GameObject::Create("UIController").AddComponent<screens::UIController>();
  auto& binder = GameObject::Create("Binder").AddComponent<scenes::ScroptWithGamoobjects>();
  binder.UIController = &ui;
  // The order matters: the animators list is filled in this order, the binder's fields take their
  // objects from it by index, and the handed list below must follow it too. Index 4, for example,
  // is the timer in all three.
  const char* animated[] = {"MainCamera",    "VictorineZone",     "ScoreZone",     "StartBack",
                            "Timer",         "InfoPanel",         "NewStartPanel", "Result",
                            "ResultRecord",  "ResultRecordTop10", "PrivetFirst",   "Ocenka",
                            "LanguagePanel", "SendPobeda"};
  std::vector<engine::Animator*> animators;
  for (const char* name : animated) animators.push_back(&AnimatorOn(GameObject::Create(name)));
  auto group = [](const char* name) { return &GameObject::Create(name).AddComponent<engine::CanvasGroup>(); };
  engine::CanvasGroup* score = group("CanvasScoreZone");
  engine::CanvasGroup* victorine = group("CanvasVictorineZone");
  engine::CanvasGroup* startBack = group("CanvasStartBack");
  binder.CanvasScoreZone = &score->gameObject();
  binder.CanvasVictorineZone = &victorine->gameObject();
  binder.CanvasStartBack = &startBack->gameObject();
  // The binder is given game objects, while the controller ends up with the Animator or
  // CanvasGroup found on them, so each object must carry the component expected of it.
  binder.MainCamera = &animators[0]->gameObject();
  binder.VictorineZone = &animators[1]->gameObject();
  binder.ScoreZone = &animators[2]->gameObject();
  binder.StartBack = &animators[3]->gameObject();
  binder.Timer = &animators[4]->gameObject();
  binder.InfoPanel = &animators[5]->gameObject();
  binder.NewStartPanel = &animators[6]->gameObject();
  binder.Result = &animators[7]->gameObject();
  binder.ResultRecord = &animators[8]->gameObject();
  binder.ResultRecordTop10 = &animators[9]->gameObject();
  binder.PrivetFirst = &animators[10]->gameObject();
  binder.Ocenka = &animators[11]->gameObject();
  binder.LanguagePanel = &animators[12]->gameObject();
  binder.SendPobeda = nullptr;  // missing: the controller keeps what it had
  // The controller already has an animator of its own here; if the binder copied its null field
  // across, this one would be lost.
  auto& ownSendPobeda = AnimatorOn(GameObject::Create("OwnSendPobeda"));
  ui.SendPobeda = &ownSendPobeda;
  auto& dark = GameObject::Create("DarkScreen");
  AnimatorOn(dark);
  binder.DarkScreen = &dark;
  EXPECT_EQ(ui.StartBack, nullptr);  // handed over when it starts, not before
  Frames(1);
  EXPECT_EQ(ui.CanvasScoreZone, score);
  EXPECT_EQ(ui.CanvasVictorineZone, victorine);
  EXPECT_EQ(ui.CanvasStartBack, startBack);
  engine::Animator* const handed[] = {ui.MainCamera,   ui.VictorineZone,     ui.ScoreZone,     ui.StartBack,
                                      ui.Timer,        ui.InfoPanel,         ui.NewStartPanel, ui.Result,
                                      ui.ResultRecord, ui.ResultRecordTop10, ui.PrivetFirst,   ui.Ocenka,
                                      ui.LanguagePanel};
  // Runs over the 13 handed animators, not the 14 names: the last name is SendPobeda, whose binder
  // field is null and which is checked separately below.
  for (std::size_t i = 0; i < std::size(handed); ++i) EXPECT_EQ(handed[i], animators[i]) << animated[i];
  EXPECT_EQ(ui.SendPobeda, &ownSendPobeda);
}

}  // namespace
