#pragma once
// Hands the menu and screen controller the canvas groups and panel animators it
// works with, each taken from the scene object of the same name, when it starts.
// An object that is missing, or lacks the component, leaves the controller's field
// as it was.

#include "engine/Component.h"

namespace engine {
class GameObject;
}
namespace screens {
class UIController;
}

namespace scenes {

class ScroptWithGamoobjects : public engine::Component {
 public:
  engine::GameObject* CanvasVictorineZone = nullptr;
  engine::GameObject* CanvasScoreZone = nullptr;
  engine::GameObject* CanvasStartBack = nullptr;
  engine::GameObject* MainCamera = nullptr;
  engine::GameObject* VictorineZone = nullptr;
  engine::GameObject* ScoreZone = nullptr;
  engine::GameObject* StartBack = nullptr;
  engine::GameObject* Timer = nullptr;
  engine::GameObject* InfoPanel = nullptr;
  engine::GameObject* NewStartPanel = nullptr;
  engine::GameObject* DarkScreen = nullptr;  // not handed over
  engine::GameObject* Result = nullptr;
  engine::GameObject* ResultRecord = nullptr;
  engine::GameObject* PrivetFirst = nullptr;
  engine::GameObject* Ocenka = nullptr;
  engine::GameObject* LanguagePanel = nullptr;
  engine::GameObject* ResultRecordTop10 = nullptr;
  engine::GameObject* SendPobeda = nullptr;

  screens::UIController* UIController = nullptr;

  void Start() override;
};

}  // namespace scenes
