#include "scenes/InterfaceLayout.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Lifecycle.h"
#include "scenes/CameraRig.h"
#include "scenes/InterfaceScreens.h"
#include "scenes/WaitingLook.h"
#include "screens/UIController.h"

namespace scenes {

InterfaceLayout BuildInterfaceLayout(localisation::LangSystem* langSystem) {
  engine::AwakeBatch batch;  // every reference is in place before the first Awake
  InterfaceLayout out;
  auto& ui = engine::GameObject::Create("UIController").AddComponent<screens::UIController>();
  out.UIController = &ui;

  engine::GameObject& camera = engine::GameObject::Create("MainCamera");
  camera.tag = "MainCamera";
  ui.MainCamera = &camera.AddComponent<engine::Animator>(CameraLook());
  camera.AddComponent<CameraRig>();
  out.MainCamera = &camera;

  // The canvases bottom first; the sound controller's click lock takes all thirteen.
  InterfaceButtons buttons;
  auto& locked = out.LockedCanvases;
  BuildQuizZone(ui, out);
  BuildMenu(ui, out, buttons);
  BuildResults(ui, buttons);
  locked[0] = ui.CanvasVictorineZone;
  locked[1] = ui.CanvasStartBack;
  locked[2] = ui.CanvasScoreZone;
  BuildTop10(ui, out, buttons, &locked[3]);
  BuildInfo(ui, buttons, &locked[4]);
  BuildLanguage(ui, buttons, &locked[5]);
  BuildAttempts(ui, buttons, &locked[6]);
  BuildOcenka(ui, buttons, &locked[7]);
  BuildWinnerForm(ui, buttons, &locked[8]);
  BuildVideo(ui, buttons, &locked[9]);
  BuildGreeting(ui, buttons, &locked[10]);
  BuildWrongVersion(ui, buttons, &locked[11]);
  BuildConnection(ui, buttons, &locked[12]);

  // The play button looks unready while the connection wait's indicator shows.
  if (auto* look = buttons.play->gameObject().GetComponent<WaitingLook>()) {
    look->waiting = ui.LoadServer;
  }
  BindInterface(ui, buttons, *out.RefreshButton, langSystem);
  return out;
}

}  // namespace scenes
