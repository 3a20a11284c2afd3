#include "scenes/RavadevoScene.h"

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/CameraBackground.h"
#include "engine/ImageTracker.h"
#include "engine/Quaternion.h"
#include "engine/Rigidbody.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "localisation/LangSystemScene3.h"
#include "localisation/LanguageScene2.h"
#include "runner/AIMoveFirstBird.h"
#include "runner/AIMoveSecondBird.h"
#include "runner/ARjump.h"
#include "runner/AnimBirdController.h"
#include "runner/JumpFirst.h"
#include "runner/JumpSecond.h"
#include "runner/JumpTrigger.h"
#include "runner/LookCamera.h"
#include "scenes/ARModeScript.h"
#include "scenes/ARUI.h"
#include "scenes/ARnoviyScript.h"
#include "scenes/ARzumiScript.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/LoadARbutton.h"
#include "scenes/MejScene.h"
#include "scenes/ProgressBarFill.h"
#include "scenes/RavaDevoeScript.h"
#include "scenes/ReturnHomeForAR.h"
#include "scenes/ShowcaseBuilder.h"
#include "scenes/ShowcaseRooms.h"
#include "scenes/StartGame.h"
#include "scenes/YetAnotherARscript.h"
#include "screens/PanelGate.h"

namespace scenes {

using B = ShowcaseBuilder;
using C = ShowcaseCourses;
using N = RavadevoNames;
using R = RavadevoNumbers;
using S = InterfaceStyle;
using engine::AnimatorController;
using engine::AnimatorPose;
using engine::AnimatorState;
using engine::GameObject;
using engine::Vector3;

// ---------------------------------------------------------------- looks ----

namespace {

AnimatorState State(std::string name, float seconds, std::string next, AnimatorPose from, AnimatorPose to,
                    bool loop = false) {
  AnimatorState state;
  state.name = std::move(name);
  state.duration = seconds;
  state.next = std::move(next);
  state.loop = loop;
  state.from = from;
  state.to = to;
  return state;
}

constexpr AnimatorPose kStill{};
constexpr AnimatorPose kUp{1.0f, {0.0f, -40.0f}, 1.0f, true};  // a hop: up on the screen
constexpr AnimatorPose kSquash{1.0f, {}, 0.9f, true};

}  // namespace

std::shared_ptr<AnimatorController> RavadevoLooks::Bird() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState(State("Run", 0.4f, {}, kStill, kSquash, true));
  look->AddState(State("Jump", 0.5f, "Run", kUp, kStill));
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::Runner() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState(State("Idle", 0.0f, {}, kStill, kStill));
  look->AddState(State("Jump", 0.5f, "Idle", kUp, kStill));
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::Mascot() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState(State("Peace", 1.2f, {}, kStill, kSquash, true));
  look->AddState(State("Drive", 0.3f, {}, kStill, kSquash, true));
  look->AddState(State("Jump", 0.6f, "Peace", kUp, kStill));
  look->AddState(State("Crash", 0.8f, {}, kSquash, AnimatorPose{0.6f, {}, 0.8f, true}));
  look->AddState(State("Turn", 0.8f, "Peace", kStill, kStill));
  look->AddState(State("ZumiPoka", 1.0f, "Peace", kStill, AnimatorPose{0.0f, {}, 0.6f, true}));
  const std::pair<const char*, const char*> triggers[] = {
      {"PeaceOn", "Peace"}, {"PeaceOff", "Peace"}, {"DriveOn", "Drive"}, {"DriveOff", "Peace"},
      {"JumpOn", "Jump"},   {"JumpOff", "Peace"},  {"CrashOn", "Crash"}, {"CrashOff", "Peace"},
      {"TurnOn", "Turn"},   {"TurnOff", "Peace"},
  };
  for (const auto& [trigger, state] : triggers) look->AddAnyStateTransition(trigger, state);
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::ProgressBar() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState(State("Empty", 0.0f, {}, kStill, kStill));
  for (const char* band : {"From0to100", "From100to200", "From200to400", "From400to600"}) {
    look->AddState(State(band, 1.2f, {}, kStill, kStill));
  }
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::Camera() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState(State("Start", 0.0f, {}, kStill, kStill));
  look->AddState(State("Menu", 0.0f, {}, kStill, kStill));
  look->AddAnyStateTransition("Menu", "Menu");
  return look;
}

// -------------------------------------------------------------- helpers ----

namespace {

void Aim(GameObject& object, Vector3 position, Vector3 lookAt) {
  object.transform().SetPosition(position);
  object.transform().SetRotation(engine::Quaternion::LookRotation(lookAt - position));
}

// A bird: a body of the bird's size at the start of its course, its animator and
// jump trigger, and the follower with its waypoints.
template <class Follower>
Follower& Bird(GameObject& parent, std::string_view name, const std::vector<Vector3>& course) {
  GameObject& body = B::Prop(&parent, name, course.front(), R::BirdSize);
  body.AddComponent<engine::Animator>(RavadevoLooks::Bird());
  body.AddComponent<runner::JumpTrigger>();
  auto& follower = body.AddComponent<Follower>();
  follower.WayPoints = B::Course(parent, std::string(name) + "Point", course);
  return follower;
}

// A runner of a display: hidden until its points are reached; it hops when a bird
// tagged "Jump" brushes it.
// Its object stands at the runner's feet; the body's zone rises above them.
GameObject& RunnerFigure(GameObject& parent, std::string_view name, Vector3 feet, Vector3 size) {
  GameObject& runner = B::Prop(&parent, name, feet, size);
  auto& body = *runner.GetComponent<engine::BoxCollider>();
  body.isTrigger = true;
  body.center = {0.0f, size.y / 2, 0.0f};
  runner.transform().SetRotation(engine::Quaternion::Euler(0.0f, R::RunnerYaw, 0.0f));
  runner.AddComponent<engine::Animator>(RavadevoLooks::Runner());
  runner.AddComponent<runner::ARjump>();
  runner.SetActive(false);
  return runner;
}

void Zone(GameObject& parent, std::string_view name, Vector3 position) {
  GameObject& zone = B::Prop(&parent, name, position, {0.5f, 1.0f, 1.2f});
  zone.GetComponent<engine::BoxCollider>()->isTrigger = true;
}

void Interactable(engine::Button& button, bool on) { button.interactable = on; }

}  // namespace

// ---------------------------------------------------------------- build ----

namespace {

struct Parts {
  RavadevoLayout out;
  GameObject* scene1 = nullptr;
  GameObject* scene2 = nullptr;
  GameObject* scene3 = nullptr;
  GameObject* world = nullptr;
  GameObject* ravadevoCanvas = nullptr;
  engine::Animator* ravadevoPanel = nullptr;
  engine::Animator* startBack = nullptr;
  engine::Animator* camera = nullptr;
  GameObject* gameCamera = nullptr;
  GameObject* arCamera = nullptr;
  GameObject* session = nullptr;
  GameObject* questionPoint = nullptr;
  bool cameraTracking = false;  // a real camera's picture: the box itself is in it
};

void BuildStartGroup(Parts& p) {
  GameObject& canvas = B::CanvasRoot("StartCanvas", R::StartCanvasOrder, p.scene1);
  engine::Animator& back = B::Panel(canvas, N::StartBackPanel, 0, 0, S::Width, S::Height, S::Backdrop,
                                    PanelLook("on", "off", true));
  p.startBack = &back;
  GameObject& panel = back.gameObject();
  B::Bilingual(panel, "RavadevoTitle", 60, 260, 960, 160, 96, S::Accent, "РАВАДЕВО", "RAVADEVO");
  B::Bilingual(panel, "RavadevoTagline", 90, 450, 900, 240, S::HeadingSize, S::Light,
               "ЗДЕСЬ ЖИВУТ БЕГУНЫ, КОТОРЫХ ОТКРЫВАЮТ ТВОИ ОЧКИ", "HOME OF THE RUNNERS YOUR POINTS UNLOCK");
  const char* bandsRu = "100 ОЧКОВ — ЗЕЛЁНЫЙ\n200 — СИНИЙ\n400 — ЖЁЛТЫЙ\n600 — КРАСНЫЙ";
  const char* bandsEn = "100 POINTS: GREEN\n200: BLUE\n400: YELLOW\n600: RED";
  B::Bilingual(panel, "RavadevoBands", 140, 740, 800, 340, S::BodySize, S::AccentSoft, bandsRu, bandsEn);

  engine::Button& enter = B::Button(panel, N::EnterButton, 190, 1250, 700, 190, S::Accent);
  B::Caption(enter, "ВОЙТИ", "ENTER", S::ButtonSize + 8, S::Light);
  StartGame* start = p.out.StartGame;
  MejScene* mej = p.out.MejScene;
  enter.onClick += [start, mej] {
    start->StartGamee();
    mej->Zapusk1();
  };
  engine::Button& home = B::Button(panel, N::StartHomeButton, 190, 1490, 335, 150, S::CardDark);
  B::Caption(home, "ДОМОЙ", "HOME", S::ButtonSize - 8, S::Light);
  engine::Button& exit = B::Button(panel, N::ExitButton, 555, 1490, 335, 150, S::CardDark);
  B::Caption(exit, "ВЫХОД", "QUIT", S::ButtonSize - 8, S::Light);
  ARUI* arui = p.out.ARUI;  // built with the AR group, before this one
  home.onClick += [arui] { arui->Domoy(); };
  exit.onClick += [start] { start->Exit(); };
}

void BuildWorld(Parts& p) {
  GameObject& world = GameObject::Create(std::string(N::ShowcaseWorld), *p.scene2);
  p.world = &world;
  B::Prop(&world, "Ground", {0.0f, -R::GroundSize.y / 2, 0.0f}, R::GroundSize);

  // The first bird: along the runners' row hopping over each of them, back over three hurdles.
  const std::vector<Vector3> path{{-7.0f, R::BirdHeight, R::FirstBirdRowZ},
                                  {7.0f, R::BirdHeight, R::FirstBirdRowZ},
                                  {7.0f, R::BirdHeight, R::FirstBirdBackZ},
                                  {-7.0f, R::BirdHeight, R::FirstBirdBackZ},
                                  {-7.0f, R::BirdHeight, 1.2f}};
  std::vector<int> apexes;
  for (std::size_t i = 0; i < runner::JumpFirst::FastWayPoints.size(); i += 2) {
    apexes.push_back(runner::JumpFirst::FastWayPoints[i]);
  }
  std::vector<float> hopAt;
  for (float x : R::RunnerX) hopAt.push_back(x + 7.0f);
  const float backStart = 14.0f + (R::FirstBirdBackZ - R::FirstBirdRowZ);
  for (float x : R::HurdleX) hopAt.push_back(backStart + (7.0f - x));
  const auto firstCourse = C::Hops(path, R::FirstBirdWayPoints, apexes, hopAt, R::HopApex, R::HopHalfLength);

  auto& first = Bird<runner::JumpFirst>(world, N::JumpFirstBird, firstCourse);
  GameObject& firstBody = first.gameObject();
  firstBody.tag = "Jump";  // the runners hop when it brushes them
  firstBody.GetComponent<engine::BoxCollider>()->isTrigger = true;
  firstBody.AddComponent<engine::Rigidbody>().isKinematic = true;
  p.out.JumpFirst = &first;
  for (std::size_t k = 0; k < apexes.size(); ++k) {
    Zone(world, "JumpZone" + std::to_string(k + 1), firstCourse[static_cast<std::size_t>(apexes[k] - 1)]);
  }
  for (std::size_t k = 0; k < std::size(R::HurdleX); ++k) {
    B::Prop(&world, "Hurdle" + std::to_string(k + 1), {R::HurdleX[k], R::HurdleSize.y / 2, R::FirstBirdBackZ},
            R::HurdleSize);
  }

  // The second bird: a lap on the ground with its dashes; K makes it hop.
  const std::vector<Vector3> loop{{R::SecondBirdMinX, R::BirdHeight, R::SecondBirdFrontZ},
                                  {R::SecondBirdMaxX, R::BirdHeight, R::SecondBirdFrontZ},
                                  {R::SecondBirdMaxX, R::BirdHeight, R::SecondBirdBackZ},
                                  {R::SecondBirdMinX, R::BirdHeight, R::SecondBirdBackZ},
                                  {R::SecondBirdMinX, R::BirdHeight, R::SecondBirdFrontZ + 1.0f}};
  std::vector<Vector3> secondCourse;
  const float loopLength = C::Length(loop);
  for (int i = 0; i < R::SecondBirdWayPoints; ++i) {
    secondCourse.push_back(C::Along(loop, loopLength * static_cast<float>(i) / (R::SecondBirdWayPoints - 1)));
  }
  auto& second = Bird<runner::JumpSecond>(world, N::JumpSecondBird, secondCourse);
  auto& body = second.gameObject().AddComponent<engine::Rigidbody>();
  body.constraints = engine::RigidbodyConstraints::FreezeRotation;
  p.out.JumpSecond = &second;
  for (std::size_t i = 0; i < runner::JumpSecond::FastWayPoints.size(); i += 2) {
    const auto index = static_cast<std::size_t>(runner::JumpSecond::FastWayPoints[i] - 1);
    Zone(world, "DashZone" + std::to_string(i / 2 + 1), secondCourse[index]);
  }

  // The runners of the Ravadevo display, in a row.
  auto& display = *p.out.RavaDevoeScript;
  const char* names[4] = {"RunnerGreen", "RunnerBlue", "RunnerYellow", "RunnerRed"};
  GameObject* runners[4];
  for (int i = 0; i < 4; ++i) {
    runners[i] = &RunnerFigure(world, names[i], {R::RunnerX[i], 0.0f, R::FirstBirdRowZ}, R::RunnerSize);
  }
  display.RunnerGreen = runners[0];
  display.RunnerBlue = runners[1];
  display.RunnerYellow = runners[2];
  display.RunnerRed = runners[3];

  // Decor birds high above, at the pace the jumping birds set.
  Bird<runner::AIMoveFirstBird>(world, N::DecorBird1, C::Ring(R::DecorCentre1, 7.0f, 4.0f, 16, 3));
  Bird<runner::AIMoveSecondBird>(world, N::DecorBird2, C::Ring(R::DecorCentre2, 9.0f, 5.0f, 16, 3));

  // The mascot, with its animation panel.
  GameObject& zumi = B::Prop(&world, N::Zumi, R::ZumiPosition, R::ZumiSize);
  auto& zumiAnim = zumi.AddComponent<engine::Animator>(RavadevoLooks::Mascot());
  zumi.AddComponent<runner::AnimBirdController>().ZumiBird = &zumiAnim;
  p.out.MejScene->Zumi = &zumi;
  p.out.MejScene->ZumiAnim = &zumiAnim;

  // The quick quiz's question point, shown when the quiz is left.
  GameObject& point = B::Prop(&world, N::QuestionPoint, R::QuestionPointPosition, {0.4f, 0.4f, 0.4f});
  point.SetActive(false);
  p.questionPoint = &point;
}

void BuildRavadevoCanvas(Parts& p) {
  GameObject& canvas = B::CanvasRoot(N::RavadevoCanvas, R::RavadevoCanvasOrder, p.scene2);
  p.ravadevoCanvas = &canvas;
  engine::Animator& panelAnimator = B::Panel(canvas, N::RavadevoPanel, 0, 0, S::Width, S::Height,
                                             engine::Color::clear(), PanelLook("on", "off", true));
  p.ravadevoPanel = &panelAnimator;
  GameObject& panel = panelAnimator.gameObject();
  auto& display = *p.out.RavaDevoeScript;
  auto& words = canvas.AddComponent<localisation::LanguageScene2>();

  GameObject& plashka1 = B::Box(panel, "plashka1", 60, 60, 960, 350, S::CardDark).gameObject();
  words.Rating = &B::Label(plashka1, "RatingCaption", 40, 20, 880, 60, S::BodySize, S::AccentSoft);
  display.GamersRatingPanel =
      &B::Label(plashka1, N::GamersRatingPanel, 40, 80, 880, 130, S::BigValueSize, S::Light);
  display.GamersRatingPanel->richText = false;
  B::Box(plashka1, "ProgressBack", 40, 230, 880, 44, S::Round);
  engine::Image& bar = B::Box(plashka1, N::ProgressBar, 40, 230, 880, 44, S::Accent);
  bar.type = engine::Image::Type::Filled;
  bar.fillAmount = 0.0f;
  display.ProgressBarAnimator =
      &bar.gameObject().AddComponent<engine::Animator>(RavadevoLooks::ProgressBar());
  bar.gameObject().AddComponent<ProgressBarFill>();
  const char* ticks[4] = {"100", "200", "400", "600"};
  for (int i = 0; i < 4; ++i) {
    B::Label(plashka1, std::string("ProgressTick") + ticks[i], 40 + 880 * 0.25f * (i + 1) - 100, 282, 100, 50,
             S::SmallSize, S::Light, ticks[i]);
  }

  GameObject& plashka2 = B::Box(panel, "plashka2", 60, 1330, 960, 250, S::CardDark).gameObject();
  words.Assemble = &B::Label(plashka2, "AssembleText", 40, 20, 880, 210, S::BodySize, S::Light);
  p.out.MejScene->plashka1 = &plashka1;
  p.out.MejScene->plashka2 = &plashka2;

  engine::Button& back = B::Button(panel, N::BackButton, 60, 440, 130, 120, S::CardDark);
  B::Caption(back, "‹", "‹", S::IconSize + 8, S::Light);
  MejScene* mej = p.out.MejScene;
  engine::Animator* startBack = p.startBack;
  back.onClick += [mej, startBack] {
    startBack->SetTrigger("on");
    mej->Zapusk2();
  };

  // The home and AR buttons come alive only through the scene's switch.
  auto sideButton = [&panel](std::string_view name, float x, engine::Color face) -> engine::Button& {
    engine::Button& button = B::Button(panel, name, x, 1620, 300, 210, face);
    button.gameObject().AddComponent<engine::Animator>(PanelLook());
    button.gameObject().AddComponent<engine::CanvasGroup>();
    button.gameObject().AddComponent<screens::PanelGate>();
    Interactable(button, false);
    return button;
  };
  engine::Button& home = sideButton(N::HomeButton, 60, S::CardDark);
  B::Caption(home, "ДОМОЙ", "HOME", S::ButtonSize - 6, S::Light);
  engine::Button& ar = sideButton(N::ARButton, 720, S::Accent);
  B::Caption(ar, "AR", "AR", S::ButtonSize + 10, S::Light);
  p.out.MejScene->HomeButtonInRavadevo = home.GetComponent<engine::Animator>();
  p.out.MejScene->ARknopochka = ar.GetComponent<engine::Animator>();
  ARUI* arui = p.out.ARUI;
  home.onClick += [arui] { arui->Domoy(); };
  LoadARbutton* loadAR = p.out.LoadARbutton;
  ar.onClick += [mej, loadAR] {
    ShowcaseRooms::RestBirdSpeeds();
    mej->ARmode();
    loadAR->AR();
  };

  ShowcaseRooms* rooms = p.out.ShowcaseRooms;
  engine::Button& race = B::Button(panel, N::RaceButton, 390, 1620, 300, 100, S::Good);
  B::Caption(race, "ГОНКА", "RACE", S::BodySize, S::Light);
  race.onClick += [rooms] { rooms->OpenRace(); };
  engine::Button& quizButton = B::Button(panel, N::QuizButton, 390, 1730, 300, 100, S::Good);
  B::Caption(quizButton, "ВИКТОРИНА", "QUIZ", S::BodySize, S::Light);
  quizButton.onClick += [rooms] { rooms->OpenQuiz(); };

  // The mascot's welcome.
  engine::Animator& welcome =
      B::Panel(panel, N::WelcomeMenu, 90, 600, 900, 690, S::Card, PanelLook("on", "off", true));
  p.out.MejScene->StartRavadevoMenu = &welcome;
  GameObject& w = welcome.gameObject();
  B::Bilingual(w, "ZumiHello", 40, 30, 820, 90, S::TitleSize, S::Accent, "ПРИВЕТ! Я ЗУМИ", "HI! I'M ZUMI");
  B::Bilingual(
      w, "ZumiHelloText", 40, 140, 820, 300, S::BodySize, S::Ink,
      "ЭТО РАВАДЕВО. НАБИРАЙ ОЧКИ В ЗАБЕГАХ — И СЮДА ПРИДУТ НОВЫЕ БЕГУНЫ. А В AR-РЕЖИМЕ ОНИ ВСТАНУТ "
      "НА КОРОБКУ ОТ ПИЦЦЫ!",
      "THIS IS THE RAVADEVO. SCORE POINTS IN YOUR RUNS AND NEW RUNNERS COME HERE. IN AR MODE THEY STAND "
      "ON YOUR PIZZA BOX!");
  engine::Button& wave = B::Button(w, N::WaveButton, 40, 480, 170, 170, S::AccentSoft);
  B::Caption(wave, "♥", "♥", S::IconSize, S::Light);
  auto* birdPanel = p.out.MejScene->Zumi->GetComponent<runner::AnimBirdController>();
  wave.onClick += [birdPanel] { birdPanel->JumpOn(); };
  engine::Button& ok = B::Button(w, N::OkButton, 260, 490, 600, 150, S::Accent);
  B::Caption(ok, "OK", "OK", S::ButtonSize, S::Light);
  ok.onClick += [mej] { mej->OK_button(); };
}

void BuildAR(Parts& p) {
  GameObject& arWorld = GameObject::Create("ARWorld", *p.scene3);
  // The target's origin is the middle of the box's print (its top), as the tracker
  // reports it; the scene stands the box on the ground when nothing moves it.
  GameObject& target = GameObject::Create(std::string(N::ImageTarget), arWorld);
  target.transform().SetLocalPosition({0.0f, R::PizzaBoxSize.y, 0.0f});
  target.SetActive(false);  // on only while the tracker sees the box
  p.out.ImageTarget = &target;
  GameObject& box = B::Prop(&target, "PizzaBox", {0.0f, -R::PizzaBoxSize.y / 2, 0.0f}, R::PizzaBoxSize);
  box.SetActive(!p.cameraTracking);  // through a camera, the real box is in the picture

  GameObject& holder = GameObject::Create("ARRunners", arWorld);
  auto& total = holder.AddComponent<ARzumiScript>();
  auto& best = holder.AddComponent<ARModeScript>();
  p.out.ARzumiScript = &total;
  p.out.ARModeScript = &best;
  const char* colours[4] = {"Green", "Blue", "Yellow", "Red"};
  GameObject* onBox[4];
  GameObject* inFront[4];
  for (int i = 0; i < 4; ++i) {
    const float x = R::ARRunnerX[i];
    onBox[i] = &RunnerFigure(target, std::string("RunnerOnBox") + colours[i], {x, 0.0f, R::OnBoxRunnerZ},
                             R::ARRunnerSize);
    inFront[i] = &RunnerFigure(target, std::string("RunnerBest") + colours[i], {x, 0.0f, R::BestRunnerZ},
                               R::ARRunnerSize);
  }
  for (RunnerDisplay* display : {static_cast<RunnerDisplay*>(&total), static_cast<RunnerDisplay*>(&best)}) {
    GameObject** set = display == &total ? onBox : inFront;
    display->RunnerGreen = set[0];
    display->RunnerBlue = set[1];
    display->RunnerYellow = set[2];
    display->RunnerRed = set[3];
  }
  // A little bird flies to and fro over the runners on the box, brushing their heads.
  std::vector<Vector3> toAndFro;
  for (int pass = 0; pass < 12; ++pass) {
    toAndFro.push_back(
        {pass % 2 == 0 ? R::ARBirdReach : -R::ARBirdReach, R::ARBirdHeight - R::PizzaBoxSize.y, 0.0f});
  }
  GameObject& arBird = B::Prop(
      &target, N::ARBird, {-R::ARBirdReach, R::ARBirdHeight - R::PizzaBoxSize.y, 0.0f}, {0.3f, 0.3f, 0.3f});
  arBird.tag = "Jump";
  arBird.GetComponent<engine::BoxCollider>()->isTrigger = true;
  arBird.AddComponent<engine::Rigidbody>().isKinematic = true;
  arBird.AddComponent<engine::Animator>(RavadevoLooks::Bird());
  arBird.AddComponent<runner::AIMoveSecondBird>().WayPoints = B::Course(target, "ARBirdPoint", toAndFro);

  // The tracker: the box's image switches the target.
  p.out.ImageTracker->AddTarget(std::string(N::PizzaBoxImage), target);

  // The AR interface.
  GameObject& canvas = B::CanvasRoot(N::ARCanvas, R::ARCanvasOrder, p.scene3);
  auto& words = canvas.AddComponent<localisation::LangSystemScene3>();
  auto& arui = canvas.AddComponent<ARUI>();
  auto& frameWatcher = canvas.AddComponent<YetAnotherARscript>();
  auto& welcomeWatcher = canvas.AddComponent<ARnoviyScript>();
  p.out.ARUI = &arui;
  p.out.YetAnotherARscript = &frameWatcher;
  p.out.ARnoviyScript = &welcomeWatcher;

  GameObject& welcome = B::Box(canvas, N::ARWelcomePanel, 60, 120, 960, 620, S::Card).gameObject();
  words.Text2 = &B::Label(welcome, "ARWelcomeText", 40, 30, 880, 560, S::BodySize, S::Ink);
  welcomeWatcher.Panel = &welcome;
  welcomeWatcher.ImageTarget1 = &target;

  // The scanning frame: four corners around the middle of the view.
  GameObject& frame = B::Node(canvas, N::ScanFrame, 240, 760, 600, 460);
  const float corners[4][2] = {{0, 0}, {520, 0}, {0, 380}, {520, 380}};
  for (int i = 0; i < 4; ++i) {
    B::Box(frame, "ScanCorner" + std::to_string(i + 1), corners[i][0], corners[i][1], 80, 80, S::AccentSoft);
  }
  frameWatcher.Canvas = &frame;
  frameWatcher.ImageTarget = &target;

  GameObject& search = B::Box(canvas, N::SearchPanel, 60, 1250, 960, 300, S::CardDark).gameObject();
  words.Text1 = &B::Label(search, "SearchText", 40, 20, 880, 170, S::HeadingSize - 6, S::Light);
  if (p.cameraTracking) {
    B::Bilingual(search, "SearchHint", 40, 200, 880, 80, S::SmallSize, S::AccentSoft,
                 "НАВЕДИ КАМЕРУ НА РИСУНОК С КРЫШКИ КОРОБКИ", "AIM THE CAMERA AT THE PRINT ON THE BOX'S LID");
  } else {
    B::Bilingual(search, "SearchHint", 40, 200, 880, 80, S::SmallSize, S::AccentSoft,
                 "НА КОМПЬЮТЕРЕ: КЛАВИША T ПОКАЗЫВАЕТ КАМЕРЕ КОРОБКУ",
                 "ON A COMPUTER: KEY T SHOWS THE BOX TO THE CAMERA");
  }
  arui.SearchPanel = &search;
  arui.ImageTarget = &target;

  MejScene* mej = p.out.MejScene;
  LoadARbutton* loadAR = p.out.LoadARbutton;
  ReturnHomeForAR* returnHome = p.out.ReturnHomeForAR;
  engine::Button& back = B::Button(canvas, N::ARBackButton, 60, 1620, 300, 210, S::CardDark);
  B::Caption(back, "НАЗАД", "BACK", S::ButtonSize - 8, S::Light);
  back.onClick += [mej, loadAR] {
    mej->ObratnoMode();
    loadAR->Game();
  };
  engine::Button& again = B::Button(canvas, N::ARReturnButton, 390, 1620, 300, 210, S::CardDark);
  B::Caption(again, "РАВАДЕВО", "RAVADEVO", S::BodySize, S::Light);
  again.onClick += [returnHome] { returnHome->ReturnRavaDevo(); };
  engine::Button& home = B::Button(canvas, N::ARHomeButton, 720, 1620, 300, 210, S::Accent);
  B::Caption(home, "ДОМОЙ", "HOME", S::ButtonSize - 8, S::Light);
  ARUI* homeTo = &arui;
  home.onClick += [homeTo] { homeTo->Domoy(); };

  auto& switcher = *p.out.LoadARbutton;
  switcher.OtherCanvases = &canvas;
}

}  // namespace

void RavadevoScene::Register(std::shared_ptr<engine::ImageTrackingSource> tracking) {
  engine::SceneManager::Register(
      BuildIndex, std::string(Name),
      [tracking = std::move(tracking)](engine::Scene& scene) { Build(scene, tracking); });
}

RavadevoLayout RavadevoScene::Build(engine::Scene& /*scene*/,
                                    std::shared_ptr<engine::ImageTrackingSource> tracking) {
  Parts p;
  p.cameraTracking = tracking != nullptr;
  GameObject& showcase = GameObject::Create(std::string(N::Showcase));
  p.out.MejScene = &showcase.AddComponent<MejScene>();
  p.out.StartGame = &showcase.AddComponent<StartGame>();
  p.out.LoadARbutton = &showcase.AddComponent<LoadARbutton>();
  p.out.ReturnHomeForAR = &showcase.AddComponent<ReturnHomeForAR>();
  p.out.ShowcaseRooms = &showcase.AddComponent<ShowcaseRooms>();
  p.out.RavaDevoeScript = &showcase.AddComponent<RavaDevoeScript>();

  GameObject& gameCamera = GameObject::Create(std::string(N::GameCamera));
  gameCamera.tag = "MainCamera";
  Aim(gameCamera, R::CameraPosition, R::CameraLookAt);
  p.camera = &gameCamera.AddComponent<engine::Animator>(RavadevoLooks::Camera());
  p.out.LookCamera = &gameCamera.AddComponent<runner::LookCamera>();
  p.gameCamera = &gameCamera;

  GameObject& arCamera = GameObject::Create(std::string(N::ARCamera));
  arCamera.tag = "MainCamera";
  Aim(arCamera, R::ARCameraPosition, R::ARCameraLookAt);
  arCamera.SetActive(false);
  p.arCamera = &arCamera;

  GameObject& session = GameObject::Create(std::string(N::ARSession));
  p.out.ImageTracker = &session.AddComponent<engine::ImageTracker>();
  p.out.ImageTracker->camera = &arCamera;
  p.out.ImageTracker->SetSource(std::move(tracking));
  arCamera.AddComponent<engine::CameraBackground>().tracker = p.out.ImageTracker;
  p.session = &session;

  p.scene1 = &GameObject::Create(std::string(N::Scene1));
  p.scene2 = &GameObject::Create(std::string(N::Scene2));
  p.scene3 = &GameObject::Create(std::string(N::Scene3));
  GameObject& raceRoom = GameObject::Create(std::string(N::RaceRoom));
  GameObject& quizRoom = GameObject::Create(std::string(N::QuizRoom));

  BuildAR(p);  // first: the other groups' home buttons use its ARUI
  BuildStartGroup(p);
  BuildWorld(p);
  BuildRavadevoCanvas(p);

  MejScene& mej = *p.out.MejScene;
  mej.Scene1 = p.scene1;
  mej.Scene2 = p.scene2;
  mej.Scene3 = p.scene3;
  mej.ARcamera = p.arCamera;
  mej.RavaDevoeScript = p.out.RavaDevoeScript;

  StartGame& start = *p.out.StartGame;
  start.Animator = p.camera;
  start.StartBack = p.startBack;

  LoadARbutton& switcher = *p.out.LoadARbutton;
  switcher.AR_Camera = p.arCamera;
  switcher.Game_Camera = p.gameCamera;
  switcher.Canvases = p.ravadevoCanvas;
  switcher.ARTracking = p.session;
  switcher.game = p.world;

  ShowcaseRooms& rooms = *p.out.ShowcaseRooms;
  rooms.ravadevo = p.scene2;
  rooms.ravadevoPanel = p.ravadevoPanel;
  rooms.raceRoom = &raceRoom;
  rooms.quizRoom = &quizRoom;
  rooms.camera = p.camera;
  rooms.player = &p.out.JumpSecond->gameObject();
  rooms.questionPoint = p.questionPoint;

  // The Ravadevo and the AR group wait for the scene's switch; the race for its button.
  p.scene2->SetActive(false);
  p.scene3->SetActive(false);
  raceRoom.SetActive(false);
  return p.out;
}

}  // namespace scenes
