/*
 * Swaps two sets of scene objects; AR() and Game() set the same six to opposite states, so an
 * object added to one belongs in both.
 */
#include "scenes/LoadARbutton.h"

#include "engine/GameObject.h"

namespace scenes {
namespace {

// A null object is skipped, and the rest still switch.
void Show(engine::GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

}  // namespace

void LoadARbutton::Awake() { Show(ARTracking, true); }

void LoadARbutton::Start() { StartCoroutine(VirubatARTracking()); }

engine::Routine LoadARbutton::VirubatARTracking() {
  co_await engine::WaitSeconds{TrackingWarmUpSeconds};
  Show(ARTracking, false);
}

void LoadARbutton::AR() {
  Show(game, false);
  Show(ARTracking, true);
  // Comes on before Game_Camera goes off; Game() keeps the same order in reverse.
  Show(AR_Camera, true);
  Show(Canvases, false);
  Show(OtherCanvases, true);
  Show(Game_Camera, false);
}

void LoadARbutton::Game() {
  Show(game, true);
  Show(ARTracking, false);
  Show(Game_Camera, true);
  Show(Canvases, true);
  Show(OtherCanvases, false);
  Show(AR_Camera, false);
}

}  // namespace scenes
