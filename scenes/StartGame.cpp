/*
 * Sets the shared speed to 3 before triggering the two animators, either of which may be null, and
 * quits on Exit.
 */
#include "scenes/StartGame.h"

#include "engine/Animator.h"
#include "engine/Application.h"
#include "shared/Statistic.h"

namespace scenes {

void StartGame::StartGamee() {
  shared::Statistic::Speed = StartSpeed;
  if (Animator != nullptr) Animator->SetTrigger("Menu");
  if (StartBack != nullptr) StartBack->SetTrigger("off");
}

void StartGame::Exit() { engine::Application::Quit(); }

}  // namespace scenes
