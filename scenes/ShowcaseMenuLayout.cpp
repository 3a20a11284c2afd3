/*
 * Assembles the menu scene's extra objects around an existing screen controller and returns
 * pointers to the main components. The sky is looked up among the persistent roots first and built
 * only if absent, while the binder and the guide are made anew on each call. The binder takes its
 * objects from the controller's panel fields, so those must be filled beforehand. The guide is
 * wired through click handlers: the "?" opens the instructions, and from there the player either
 * closes them or goes on to the loading screen and the next scene.
 */
#include "scenes/ShowcaseMenuLayout.h"

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "runner/AIMoveFirstBird.h"
#include "runner/AIMoveSecondBird.h"
#include "scenes/DontDestroy.h"
#include "scenes/EnableScenScript.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/RavadevoScene.h"
#include "scenes/Scene1.h"
#include "scenes/ScroptWithGamoobjects.h"
#include "scenes/ShowcaseBuilder.h"
#include "scenes/ShowcaseRooms.h"
#include "screens/PanelGate.h"
#include "screens/StateMirror.h"
#include "screens/UIController.h"

namespace scenes {

using B = ShowcaseBuilder;
using C = ShowcaseCourses;
using M = ShowcaseMenuNames;
using engine::GameObject;
using engine::Vector3;

namespace {

// Where the menu's sky birds fly: behind the idle runner as the menu camera sees it.
struct SkyNumbers {
  static constexpr Vector3 Centre1{0.0f, 4.8f, -6.0f};
  static constexpr Vector3 Centre2{0.0f, 6.5f, -10.0f};
  static constexpr float Radius1X = 4.0f;  // the menu camera sees about 18 degrees either side
  static constexpr float Radius1Z = 2.5f;
  static constexpr float Radius2X = 6.0f;
  static constexpr float Radius2Z = 3.0f;
  static constexpr int PointsPerLap = 16;
  // Six laps of 16 points make 96 ring points; with the perch added, each bird has 97 waypoints.
  static constexpr int Laps = 6;
  static constexpr Vector3 Perch1{-6.0f, 3.4f, 4.0f};  // the house's roof
  static constexpr Vector3 Perch2{-5.4f, 3.4f, 4.0f};
};

template <class Follower>
Follower& SkyBird(GameObject& parent, std::string_view name, Vector3 centre, float rx, float rz,
                  Vector3 perch) {
  std::vector<Vector3> course = C::Ring(centre, rx, rz, SkyNumbers::PointsPerLap, SkyNumbers::Laps);
  course.push_back(perch);
  // The body starts on the first ring point, at angle 0: for the first bird that is (4, 4.8, -6).
  GameObject& body = B::Prop(&parent, name, course.front(), RavadevoNumbers::BirdSize);
  body.AddComponent<engine::Animator>(RavadevoLooks::Bird());
  auto& bird = body.AddComponent<Follower>();
  // Waypoints are put under `parent`, beside the bird and not under it, so they do not move along
  // with the body.
  bird.WayPoints = B::Course(parent, std::string(name) + "Point", course);
  return bird;
}

// Finds a sky left by an earlier load, by name among the persistent roots. Renaming M::Sky on one
// side only would make every load build another. A root already marked destroyed is passed over.
GameObject* KeptSky() {
  for (const auto& root : engine::SceneManager::persistentScene().roots()) {
    if (root->name == M::Sky && !root->isDestroyed()) return root.get();
  }
  return nullptr;
}

void BuildSky(ShowcaseMenuLayout& out) {
  if (GameObject* kept = KeptSky()) {
    // On this path SkyBird1 and SkyBird2 stay null in the layout; only the enabler is reported for
    // a reused sky.
    out.EnableScenScript = kept->GetComponent<EnableScenScript>();
    return;
  }
  GameObject& sky = GameObject::Create(std::string(M::Sky));
  sky.AddComponent<DontDestroy>();
  auto& enabler = sky.AddComponent<EnableScenScript>();
  GameObject& staff = GameObject::Create(std::string(M::Staff), sky);
  // Switched off before the birds are added, so they are created under an inactive parent.
  staff.SetActive(false);  // the enabler shows it in scene 0
  enabler.AllTheStaff = &staff;
  out.EnableScenScript = &enabler;
  out.SkyBird1 =
      &SkyBird<runner::AIMoveFirstBird>(staff, M::SkyBird1, SkyNumbers::Centre1, SkyNumbers::Radius1X,
                                        SkyNumbers::Radius1Z, SkyNumbers::Perch1);
  out.SkyBird2 =
      &SkyBird<runner::AIMoveSecondBird>(staff, M::SkyBird2, SkyNumbers::Centre2, SkyNumbers::Radius2X,
                                         SkyNumbers::Radius2Z, SkyNumbers::Perch2);
}

// Passes null through, so an unset controller field becomes a null object, which the binder skips
// at Start.
GameObject* ObjectOf(engine::Component* component) {
  return component != nullptr ? &component->gameObject() : nullptr;
}

// The objects are derived from the controller's current fields, so when the binder starts it looks
// the components up again on those same objects. A panel field set later than this call is not
// picked up.
void BuildBinder(screens::UIController& ui, ShowcaseMenuLayout& out) {
  auto& binder = GameObject::Create(std::string(M::Binder)).AddComponent<ScroptWithGamoobjects>();
  binder.UIController = &ui;
  binder.CanvasVictorineZone = ObjectOf(ui.CanvasVictorineZone);
  binder.CanvasScoreZone = ObjectOf(ui.CanvasScoreZone);
  binder.CanvasStartBack = ObjectOf(ui.CanvasStartBack);
  binder.MainCamera = ObjectOf(ui.MainCamera);
  binder.VictorineZone = ObjectOf(ui.VictorineZone);
  binder.ScoreZone = ObjectOf(ui.ScoreZone);
  binder.StartBack = ObjectOf(ui.StartBack);
  binder.Timer = ObjectOf(ui.Timer);
  binder.InfoPanel = ObjectOf(ui.InfoPanel);
  binder.NewStartPanel = ObjectOf(ui.NewStartPanel);
  binder.Result = ObjectOf(ui.Result);
  binder.ResultRecord = ObjectOf(ui.ResultRecord);
  binder.PrivetFirst = ObjectOf(ui.PrivetFirst);
  binder.Ocenka = ObjectOf(ui.Ocenka);
  binder.LanguagePanel = ObjectOf(ui.LanguagePanel);
  binder.ResultRecordTop10 = ObjectOf(ui.ResultRecordTop10);
  binder.SendPobeda = ObjectOf(ui.SendPobeda);
  binder.DarkScreen = ObjectOf(ui.BlockCanvas);  // the dimming blocker; the binder leaves it alone
  out.ScroptWithGamoobjects = &binder;
}

// Builds the "?" button, the instruction screen and the loading screen, and stores them in the
// Scene1 component that switches them. The handlers capture `ui` and `guide` by reference; both
// names are references themselves, so the captures refer to the components and not to locals of
// this function. Those components must exist for as long as the buttons can be clicked.
void BuildGuide(screens::UIController& ui, ShowcaseMenuLayout& out) {
  using S = ShowcaseGuideStyle;
  GameObject& canvas = B::CanvasRoot(M::GuideCanvas, S::CanvasOrder);
  auto& guide = canvas.AddComponent<Scene1>();
  out.Scene1 = &guide;

  // The "?" shows with the drawer, as the drawer's own buttons do.
  engine::Button& ask = B::Button(canvas, M::GuideButton, S::Ask);
  auto& askIcon = B::Box(ask.gameObject(), "GuideIcon", S::AskIcon);
  askIcon.sprite = "Help";
  GameObject& askObject = ask.gameObject();
  askObject.AddComponent<engine::Animator>(PanelLook());
  askObject.AddComponent<engine::CanvasGroup>();
  askObject.AddComponent<screens::PanelGate>();
  // Without a drawer animator there is nothing to follow, so no mirror is added.
  if (ui.StartBack != nullptr) {
    auto& mirror = askObject.AddComponent<screens::StateMirror>();
    mirror.source = ui.StartBack;
    mirror.rules.push_back({"Drawer", "on"});
    mirror.otherwise = "off";
  }
  // The "?" plays the start panel's part: InstructPanel hides it and the close button brings it
  // back.
  guide.StartP = &askObject;

  GameObject& instruct = B::Box(canvas, M::Instruct, S::Instruct).gameObject();
  // Box switches this off; the instruction screen needs it on to catch taps meant for what lies
  // beneath.
  instruct.GetComponent<engine::Image>()->raycastTarget = true;
  guide.Instruct = &instruct;
  B::Bilingual(instruct, "RavadevoInstructTitle", S::InstructTitle, "РАВАДЕВО", "RAVADEVO");
  B::Bilingual(
      instruct, "RavadevoInstructText", S::InstructText,
      "ОЧКИ ВСЕХ ТВОИХ ЗАБЕГОВ ОТКРЫВАЮТ В РАВАДЕВО НОВЫХ БЕГУНОВ:\n\n100 — ЗЕЛЁНЫЙ\n200 — СИНИЙ\n400 — "
      "ЖЁЛТЫЙ\n600 — КРАСНЫЙ\n\nВ AR-РЕЖИМЕ НАВЕДИ КАМЕРУ НА КОРОБКУ ОТ ПИЦЦЫ — И ОНИ ВСТАНУТ НА НЕЁ.",
      "THE POINTS OF ALL YOUR RUNS UNLOCK NEW RUNNERS IN THE RAVADEVO:\n\n100: GREEN\n200: BLUE\n400: "
      "YELLOW\n600: RED\n\nIN AR MODE, AIM THE CAMERA AT THE PIZZA BOX AND THEY STAND ON IT.");
  B::CaptionedButton(instruct, M::GoButton, S::Go, "В РАВАДЕВО", "TO THE RAVADEVO", S::GoCaption).onClick +=
      [&ui, &guide] {
        // The event goes out before Scene2 requests the load that replaces this scene.
        ui.SendEventRavadevo();
        guide.Scene2();
      };
  // Undoes InstructPanel. Both pointers were set above, so they are used without a null check.
  B::CaptionedButton(instruct, M::CloseButton, S::Close, "✕", "✕", S::CloseIcon).onClick += [&guide] {
    guide.Instruct->SetActive(false);
    guide.StartP->SetActive(true);
  };
  instruct.SetActive(false);

  GameObject& loading = B::Box(canvas, M::LoadScreen, S::Loading).gameObject();
  loading.GetComponent<engine::Image>()->raycastTarget = true;  // nothing under it takes taps while loading
  B::Bilingual(loading, "RavadevoLoadText", S::LoadingText, "ЗАГРУЗКА…", "LOADING…");
  guide.LoadScreen = &loading;
  loading.SetActive(false);

  // InstructPanel deactivates the "?" itself, while that button's own click is being handled.
  ask.onClick += [&ui, &guide] {
    ui.MoreButtonOff();
    guide.InstructPanel();
  };
}

}  // namespace

// The pointers in the result do not own anything. On a repeated load the bird pointers can be
// null, so check them before use.
ShowcaseMenuLayout BuildShowcaseMenuLayout(screens::UIController& ui) {
  ShowcaseMenuLayout out;
  ShowcaseRooms::RestBirdSpeeds();
  BuildSky(out);
  BuildBinder(ui, out);
  BuildGuide(ui, out);
  return out;
}

}  // namespace scenes
