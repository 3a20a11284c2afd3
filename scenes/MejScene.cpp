/*
 * Moves the Ravadevo scene between its groups by switching objects on and off and playing states
 * on their animators. Zapusk1 opens the Ravadevo through a coroutine that waits before the swap,
 * while Zapusk2, ARmode and ObratnoMode swap at once. The small helpers skip null pointers, so a
 * field left unset just drops its step.
 */
#include "scenes/MejScene.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "scenes/ARzumiScript.h"
#include "scenes/RavaDevoeScript.h"
#include "screens/UIController.h"

namespace scenes {
namespace {

void Show(engine::GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

void PlayOn(engine::Animator* animator, const char* state) {
  if (animator != nullptr) animator->Play(state);
}

void MakeInteractable(engine::Animator* holder) {
  if (holder == nullptr) return;
  if (auto* button = holder->gameObject().GetComponent<engine::Button>()) {
    button->interactable = true;
  }
}

}  // namespace

void MejScene::ButtonsInteractable() {
  MakeInteractable(HomeButtonInRavadevo);
  MakeInteractable(ARknopochka);
}

void MejScene::ShowButtons() {
  PlayOn(HomeButtonInRavadevo, "On");
  PlayOn(ARknopochka, "On");
}

void MejScene::RefreshDisplay() {
  if (RavaDevoeScript != nullptr) RavaDevoeScript->Check();
}

void MejScene::Zapusk1() {
  if (UIController != nullptr) UIController->MoreButtonOff();
  StartCoroutine(Ojidanuie());
}

engine::Routine MejScene::Ojidanuie() {
  co_await engine::WaitSeconds{OpenDelaySeconds};
  Show(Scene1, false);
  Show(Scene2, true);
  ShowButtons();
  ButtonsInteractable();
  // Check reads the saved points again, so the display matches the score at the moment of opening.
  RefreshDisplay();
}

void MejScene::Zapusk2() {
  Show(Scene2, false);
  Show(Scene1, true);
}

void MejScene::OK_button() {
  PlayOn(StartRavadevoMenu, "Off");
  PlayOn(ZumiAnim, "ZumiPoka");
  PlayOn(HomeButtonInRavadevo, "On");
  StartCoroutine(DomoyInteractble());
  Show(Zumi, false);
}

engine::Routine MejScene::DomoyInteractble() {
  co_await engine::WaitSeconds{0.0f};
  ButtonsInteractable();
}

void MejScene::ARmode() {
  Show(Scene3, true);
  Show(ARcamera, true);
  Show(Scene2, false);
}

void MejScene::ObratnoMode() {
  Show(plashka1, true);
  Show(plashka2, true);
  Show(Scene3, false);
  Show(ARcamera, false);
  // Scene1 is hidden as well, so the return ends on Scene2 even if the start group was showing.
  Show(Scene1, false);
  Show(Scene2, true);
  ShowButtons();
  ButtonsInteractable();
  RefreshDisplay();
  ARzumiScript::isactive = true;
}

}  // namespace scenes
