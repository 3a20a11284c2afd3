#pragma once
// The switch between the groups of the Ravadevo scene: the start group, the
// Ravadevo itself and the AR group. Every operation is bound to a control.

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace screens {
class UIController;
}

namespace scenes {

class RavaDevoeScript;

class MejScene : public engine::Component {
 public:
  static constexpr float OpenDelaySeconds = 1.0f;

  engine::GameObject* Scene1 = nullptr;    // shown first; left when the Ravadevo opens
  engine::GameObject* Scene2 = nullptr;    // the Ravadevo
  engine::GameObject* Scene3 = nullptr;    // the AR group
  engine::GameObject* ARcamera = nullptr;  // shown with Scene3
  engine::GameObject* Zumi = nullptr;      // the mascot that greets the player
  engine::Animator* StartRavadevoMenu = nullptr;
  engine::Animator* ZumiAnim = nullptr;
  engine::Animator* HomeButtonInRavadevo = nullptr;  // its object carries the home button
  engine::Animator* ARknopochka = nullptr;           // its object carries the AR button
  // Folds the menu's drawer; absent where the menu is not in the scene.
  screens::UIController* UIController = nullptr;
  scenes::RavaDevoeScript* RavaDevoeScript = nullptr;
  engine::GameObject* plashka1 = nullptr;
  engine::GameObject* plashka2 = nullptr;

  void Zapusk1();      // open the Ravadevo (after OpenDelaySeconds)
  void Zapusk2();      // back from the Ravadevo to the start group
  void OK_button();    // close the welcome
  void ARmode();       // into the AR group
  void ObratnoMode();  // back from the AR group

  engine::Routine Ojidanuie();
  engine::Routine DomoyInteractble();

 private:
  void ButtonsInteractable();
  void ShowButtons();
  void RefreshDisplay();
};

}  // namespace scenes
