#pragma once
// Keeps a panel's controls out of reach while its animator shows it hidden:
// the gate's own canvas group on the panel stops taps (and tap-by-name) from
// reaching anything under a panel that is off screen. It follows the panel's
// pose every frame and at once whenever the animator enters a state.

#include <memory>

#include "engine/Component.h"

namespace engine {
class Animator;
class CanvasGroup;
}  // namespace engine

namespace screens {

class PanelGate : public engine::Component {
 public:
  engine::Animator* panel = nullptr;     // the animator on this object when not set
  engine::CanvasGroup* group = nullptr;  // the canvas group on this object when not set

  void Awake() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;

  // Whether the panel is on screen now (also while it fades in or out).
  bool IsShown() const;
  void Apply();

 private:
  // Handlers left on the source check this: the source may outlive the component.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace screens
