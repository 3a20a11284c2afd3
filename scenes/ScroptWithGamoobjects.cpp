/*
 * Fills the controller's component pointers from scene objects through one helper, run once per
 * field when the component starts.
 */
#include "scenes/ScroptWithGamoobjects.h"

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "screens/UIController.h"

namespace scenes {
namespace {

// T is deduced from the destination field, so the field's own type decides which component is
// looked up. `into` is a reference to the controller's pointer and is written only after a
// successful lookup.
template <class T>
void HandOver(engine::GameObject* from, T*& into) {
  if (from == nullptr) return;
  if (T* component = from->GetComponent<T>()) into = component;
}

}  // namespace

void ScroptWithGamoobjects::Start() {
  // Without a controller there is nothing to fill.
  if (UIController == nullptr) {
    return;
  }
  screens::UIController& ui = *UIController;
  HandOver(CanvasScoreZone, ui.CanvasScoreZone);
  HandOver(CanvasVictorineZone, ui.CanvasVictorineZone);
  HandOver(CanvasStartBack, ui.CanvasStartBack);

  HandOver(MainCamera, ui.MainCamera);
  HandOver(VictorineZone, ui.VictorineZone);
  HandOver(ScoreZone, ui.ScoreZone);
  HandOver(StartBack, ui.StartBack);
  HandOver(Timer, ui.Timer);
  HandOver(InfoPanel, ui.InfoPanel);
  HandOver(NewStartPanel, ui.NewStartPanel);
  HandOver(Result, ui.Result);
  HandOver(ResultRecord, ui.ResultRecord);
  HandOver(ResultRecordTop10, ui.ResultRecordTop10);
  HandOver(PrivetFirst, ui.PrivetFirst);
  HandOver(Ocenka, ui.Ocenka);
  HandOver(LanguagePanel, ui.LanguagePanel);
  HandOver(SendPobeda, ui.SendPobeda);
}

}  // namespace scenes
