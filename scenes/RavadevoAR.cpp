// Scene 1's AR group: the pizza box on the tracker's image target with the runners
// the player's points unlock standing on it and a bird flying over them, and the AR
// interface (the welcome, the scanning frame, the search card and the ways out).
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/ImageTracker.h"
#include "engine/Rigidbody.h"
#include "engine/Text.h"
#include "localisation/LangSystemScene3.h"
#include "runner/AIMoveSecondBird.h"
#include "scenes/ARModeScript.h"
#include "scenes/ARUI.h"
#include "scenes/ARnoviyScript.h"
#include "scenes/ARzumiScript.h"
#include "scenes/LoadARbutton.h"
#include "scenes/RavadevoParts.h"
#include "scenes/ShowcaseBuilder.h"
#include "scenes/YetAnotherARscript.h"

namespace scenes {

using B = ShowcaseBuilder;
using N = RavadevoNames;
using R = RavadevoNumbers;
using engine::GameObject;
using engine::Vector3;

namespace {

// The runners on the box's lid: the total's row and, in front, the best run's.
void BuildBoxRunners(RavadevoParts& p, GameObject& arWorld, GameObject& target) {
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
}

// A little bird flies to and fro over the runners on the box, brushing their heads.
void BuildBoxBird(GameObject& target) {
  const float height = R::ARBirdHeight - R::PizzaBoxSize.y;  // above the lid
  std::vector<Vector3> toAndFro;
  for (int pass = 0; pass < R::ARBirdPasses; ++pass) {
    toAndFro.push_back({pass % 2 == 0 ? R::ARBirdReach : -R::ARBirdReach, height, 0.0f});
  }
  GameObject& bird = B::Prop(&target, N::ARBird, {-R::ARBirdReach, height, 0.0f}, R::ARBirdSize);
  bird.tag = "Jump";
  bird.GetComponent<engine::BoxCollider>()->isTrigger = true;
  bird.AddComponent<engine::Rigidbody>().isKinematic = true;
  bird.AddComponent<engine::Animator>(RavadevoLooks::Bird());
  bird.AddComponent<runner::AIMoveSecondBird>().WayPoints = B::Course(target, "ARBirdPoint", toAndFro);
}

void BuildARCanvas(RavadevoParts& p, RavadevoButtons& buttons, GameObject& target) {
  using S = RavadevoARStyle;
  GameObject& canvas = B::CanvasRoot(N::ARCanvas, R::ARCanvasOrder, p.scene3);
  auto& words = canvas.AddComponent<localisation::LangSystemScene3>();
  auto& arui = canvas.AddComponent<ARUI>();
  auto& frameWatcher = canvas.AddComponent<YetAnotherARscript>();
  auto& welcomeWatcher = canvas.AddComponent<ARnoviyScript>();
  p.out.ARUI = &arui;
  p.out.YetAnotherARscript = &frameWatcher;
  p.out.ARnoviyScript = &welcomeWatcher;

  GameObject& welcome = B::Box(canvas, N::ARWelcomePanel, S::Welcome).gameObject();
  words.Text2 = &B::Label(welcome, "ARWelcomeText", S::WelcomeText);
  welcomeWatcher.Panel = &welcome;
  welcomeWatcher.ImageTarget1 = &target;

  GameObject& frame = B::Node(canvas, N::ScanFrame, S::ScanFrame);
  const float corners[4][2] = {
      {0, 0}, {S::CornerFarX, 0}, {0, S::CornerFarY}, {S::CornerFarX, S::CornerFarY}};
  for (int i = 0; i < 4; ++i) {
    B::Box(frame, "ScanCorner" + std::to_string(i + 1),
           {{corners[i][0], corners[i][1], S::CornerSide, S::CornerSide}, S::CornerColor});
  }
  frameWatcher.Canvas = &frame;
  frameWatcher.ImageTarget = &target;

  GameObject& search = B::Box(canvas, N::SearchPanel, S::Search).gameObject();
  words.Text1 = &B::Label(search, "SearchText", S::SearchText);
  if (p.cameraTracking) {
    B::Bilingual(search, "SearchHint", S::SearchHint, "НАВЕДИ КАМЕРУ НА РИСУНОК С КРЫШКИ КОРОБКИ",
                 "AIM THE CAMERA AT THE PRINT ON THE BOX'S LID");
  } else {
    B::Bilingual(search, "SearchHint", S::SearchHint, "НА КОМПЬЮТЕРЕ: КЛАВИША T ПОКАЗЫВАЕТ КАМЕРЕ КОРОБКУ",
                 "ON A COMPUTER: KEY T SHOWS THE BOX TO THE CAMERA");
  }
  arui.SearchPanel = &search;
  arui.ImageTarget = &target;

  buttons.arBack = &B::CaptionedButton(canvas, N::ARBackButton, S::Back, "НАЗАД", "BACK", S::BackCaption);
  buttons.arReturn =
      &B::CaptionedButton(canvas, N::ARReturnButton, S::Return, "РАВАДЕВО", "RAVADEVO", S::ReturnCaption);
  buttons.arHome = &B::CaptionedButton(canvas, N::ARHomeButton, S::Home, "ДОМОЙ", "HOME", S::HomeCaption);

  p.out.LoadARbutton->OtherCanvases = &canvas;
}

}  // namespace

void BuildAR(RavadevoParts& p, RavadevoButtons& buttons) {
  GameObject& arWorld = GameObject::Create("ARWorld", *p.scene3);
  // The target's origin is the middle of the box's print (its top), as the tracker
  // reports it; the scene stands the box on the ground when nothing moves it.
  GameObject& target = GameObject::Create(std::string(N::ImageTarget), arWorld);
  target.transform().SetLocalPosition({0.0f, R::PizzaBoxSize.y, 0.0f});
  target.SetActive(false);  // on only while the tracker sees the box
  p.out.ImageTarget = &target;
  GameObject& box = B::Prop(&target, "PizzaBox", {0.0f, -R::PizzaBoxSize.y / 2, 0.0f}, R::PizzaBoxSize);
  box.SetActive(!p.cameraTracking);  // through a camera, the real box is in the picture

  BuildBoxRunners(p, arWorld, target);
  BuildBoxBird(target);

  // The tracker: the box's image switches the target.
  p.out.ImageTracker->AddTarget(std::string(N::PizzaBoxImage), target);

  BuildARCanvas(p, buttons, target);
}

}  // namespace scenes
