/*
 * Copies the panel's visibility to its canvas group on waking, on each animator state change and
 * every frame.
 */
#include "screens/PanelGate.h"

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"

namespace screens {

void PanelGate::Awake() {
  if (panel == nullptr) {
    panel = GetComponent<engine::Animator>();
  }
  if (group == nullptr) {
    group = GetComponent<engine::CanvasGroup>();
  }
  if (panel != nullptr) {
    // The handler holds its own share of the flag, so it can still read it after the component is
    // gone and then does nothing.
    panel->stateEntered.Subscribe([this, alive = alive_](const std::string&) {
      if (*alive) {
        Apply();
      }
    });
  }
  Apply();
}

void PanelGate::Update(float /*deltaTime*/) { Apply(); }

void PanelGate::OnDestroy() { *alive_ = false; }

// Without an animator the panel counts as shown.
bool PanelGate::IsShown() const { return panel == nullptr || panel->pose().visible; }

void PanelGate::Apply() {
  if (group == nullptr) {
    return;
  }
  const bool shown = IsShown();
  group->interactable = shown;
  group->blocksRaycasts = shown;
}

}  // namespace screens
