#pragma once
// The rate limit of the rating's refresh button: a press locks the button for
// ten seconds and its caption counts down. The caption is Russian in both
// languages. Placed on the button's own object.

#include "engine/Component.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace screens {

class RefreshButton : public engine::Component {
 public:
  static constexpr float CooldownSeconds = 10.0f;

  // Shared by every refresh button: refreshing is allowed.
  static bool canRefresh;

  float time = CooldownSeconds;      // seconds left in the cooldown
  engine::Text* Timer = nullptr;     // the button's caption
  engine::Button* button = nullptr;  // the button it locks; the one on this object when not set

  // Bound to the button's press.
  void StartCooldawn();
  void Update(float deltaTime) override;

  // A fresh launch (engine::Engine::Reset runs it).
  static void ResetClassState();

 private:
  engine::Button* Target();
};

}  // namespace screens
