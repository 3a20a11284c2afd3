// Scene 1's builder: the controllers, the cameras and the AR session, then each
// group (RavadevoWorld, RavadevoCanvases, RavadevoAR), the controllers' remaining
// fields, and the bindings (RavadevoBindings).
#include "scenes/RavadevoScene.h"

#include <string>
#include <utility>

#include "engine/Animator.h"
#include "engine/CameraBackground.h"
#include "engine/GameObject.h"
#include "engine/ImageTracker.h"
#include "engine/Quaternion.h"
#include "engine/SceneManager.h"
#include "runner/JumpSecond.h"
#include "runner/LookCamera.h"
#include "scenes/LoadARbutton.h"
#include "scenes/MejScene.h"
#include "scenes/RavaDevoeScript.h"
#include "scenes/RavadevoParts.h"
#include "scenes/ReturnHomeForAR.h"
#include "scenes/ShowcaseRooms.h"
#include "scenes/StartGame.h"

namespace scenes {

using N = RavadevoNames;
using R = RavadevoNumbers;
using engine::GameObject;
using engine::Vector3;

namespace {

// The facing direction is lookAt minus position, so the two points must differ or there is no
// direction to turn to.
void Aim(GameObject& object, Vector3 position, Vector3 lookAt) {
  object.transform().SetPosition(position);
  object.transform().SetRotation(engine::Quaternion::LookRotation(lookAt - position));
}

}  // namespace

// The captured shared pointer keeps the tracking source alive for as long as the builder is
// registered. Each build passes on a copy, so the scene can be loaded again with the same source.
void RavadevoScene::Register(std::shared_ptr<engine::ImageTrackingSource> tracking) {
  engine::SceneManager::Register(
      BuildIndex, std::string(Name),
      [tracking = std::move(tracking)](engine::Scene& scene) { Build(scene, tracking); });
}

RavadevoLayout RavadevoScene::Build(engine::Scene& /*scene*/,
                                    std::shared_ptr<engine::ImageTrackingSource> tracking) {
  RavadevoParts p;
  // Has to be read before tracking is moved into the image tracker below, because the moved-from
  // pointer is empty and the flag would then be false.
  p.cameraTracking = tracking != nullptr;
  GameObject& showcase = GameObject::Create(std::string(N::Showcase));
  // The controllers come first because the group builders write into them through p.out, such as
  // MejScene's cards and RavaDevoeScript's label.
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
  // Both cameras carry the "MainCamera" tag, so this one starts off and the game camera is the
  // active one until ARmode shows it.
  arCamera.SetActive(false);
  p.arCamera = &arCamera;

  GameObject& session = GameObject::Create(std::string(N::ARSession));
  p.out.ImageTracker = &session.AddComponent<engine::ImageTracker>();
  p.out.ImageTracker->camera = &arCamera;
  p.out.ImageTracker->SetSource(std::move(tracking));
  arCamera.AddComponent<engine::CameraBackground>().tracker = p.out.ImageTracker;
  p.session = &session;

  // These roots must exist before the group builders run, as the builders create their objects
  // beneath them.
  p.scene1 = &GameObject::Create(std::string(N::Scene1));
  p.scene2 = &GameObject::Create(std::string(N::Scene2));
  p.scene3 = &GameObject::Create(std::string(N::Scene3));
  GameObject& raceRoom = GameObject::Create(std::string(N::RaceRoom));
  GameObject& quizRoom = GameObject::Create(std::string(N::QuizRoom));

  // In the order their components wake (the scene's Awake runs in it).
  RavadevoButtons buttons;
  BuildAR(p, buttons);
  BuildStartGroup(p, buttons);
  BuildRavadevoWorld(p);
  BuildRavadevoCanvas(p, buttons);

  // Only the fields that no canvas builder fills are set here; the cards, the side buttons and the
  // welcome menu were assigned while they were built.
  MejScene& mej = *p.out.MejScene;
  mej.Scene1 = p.scene1;
  mej.Scene2 = p.scene2;
  mej.Scene3 = p.scene3;
  mej.ARcamera = p.arCamera;
  mej.RavaDevoeScript = p.out.RavaDevoeScript;

  StartGame& start = *p.out.StartGame;
  // The start controller gets the game camera's animator, the same one that ShowcaseRooms receives
  // below.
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
  // Dereferences JumpSecond, so this must come after the world has been built.
  rooms.player = &p.out.JumpSecond->gameObject();
  rooms.questionPoint = p.questionPoint;

  // The Ravadevo and the AR group wait for the scene's switch; the race for its button.
  p.scene2->SetActive(false);
  p.scene3->SetActive(false);
  raceRoom.SetActive(false);
  // Comes last because it dereferences all the buttons and copies the controllers' pointers out of
  // p.
  BindRavadevo(p, buttons);
  // Only the layout leaves the function; the rest of p is needed just while building and is
  // dropped here.
  return p.out;
}

}  // namespace scenes
