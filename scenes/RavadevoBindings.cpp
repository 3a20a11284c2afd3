// Every button of scene 1 bound to its operation, in one place.
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "runner/AnimBirdController.h"
#include "scenes/ARUI.h"
#include "scenes/LoadARbutton.h"
#include "scenes/MejScene.h"
#include "scenes/RavadevoParts.h"
#include "scenes/ReturnHomeForAR.h"
#include "scenes/ShowcaseRooms.h"
#include "scenes/StartGame.h"

namespace scenes {

// Copies the component pointers into locals because the handlers run long after p and b are gone.
// Each handler is added with +=, so calling this twice on the same buttons would run every
// operation twice per click.
void BindRavadevo(const RavadevoParts& p, const RavadevoButtons& b) {
  MejScene* mej = p.out.MejScene;
  StartGame* start = p.out.StartGame;
  ARUI* arui = p.out.ARUI;
  LoadARbutton* loadAR = p.out.LoadARbutton;
  ShowcaseRooms* rooms = p.out.ShowcaseRooms;
  ReturnHomeForAR* returnHome = p.out.ReturnHomeForAR;
  engine::Animator* startBack = p.startBack;

  // The start group.
  b.enter->onClick += [start, mej] {
    start->StartGamee();
    // The start group stays up for OpenDelaySeconds after this call, so what StartGamee sets off
    // has that long before the swap.
    mej->Zapusk1();
  };
  b.startHome->onClick += [arui] { arui->Domoy(); };
  b.exit->onClick += [start] { start->Exit(); };

  // The Ravadevo.
  b.back->onClick += [mej, startBack] {
    startBack->SetTrigger("on");
    mej->Zapusk2();
  };
  b.home->onClick += [arui] { arui->Domoy(); };
  b.ar->onClick += [mej, loadAR] {
    ShowcaseRooms::RestBirdSpeeds();
    mej->ARmode();
    loadAR->AR();
  };
  b.race->onClick += [rooms] { rooms->OpenRace(); };
  b.quiz->onClick += [rooms] { rooms->OpenQuiz(); };
  // Looked up once, while binding, so the mascot must already be assigned to mej.
  auto* birdPanel = mej->Zumi->GetComponent<runner::AnimBirdController>();
  b.wave->onClick += [birdPanel] { birdPanel->JumpOn(); };
  b.ok->onClick += [mej] { mej->OK_button(); };

  // The AR group.
  b.arBack->onClick += [mej, loadAR] {
    // ObratnoMode shows the Ravadevo group again before the loader's Game runs, mirroring the
    // order used on the way in.
    mej->ObratnoMode();
    loadAR->Game();
  };
  b.arReturn->onClick += [returnHome] { returnHome->ReturnRavaDevo(); };
  b.arHome->onClick += [arui] { arui->Domoy(); };
}

}  // namespace scenes
