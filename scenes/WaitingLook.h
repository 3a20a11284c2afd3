#pragma once
// While the connection wait runs (its indicator is on screen), a control that cannot
// act yet looks unavailable: its face greyed and its caption faded. Only the look
// changes; what a tap does stays the screen controller's.

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace scenes {

class WaitingLook : public engine::Component {
 public:
  engine::GameObject* waiting = nullptr;  // the connection wait's indicator
  engine::Image* face = nullptr;
  engine::Text* caption = nullptr;
  engine::Color ready;         // the face's own colour
  engine::Color captionReady;  // the caption's own colour

  void Update(float deltaTime) override;
  bool IsWaiting() const;
};

}  // namespace scenes
