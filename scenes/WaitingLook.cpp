/*
 * Recomputes both colours every frame from the stored ready values, so the fading never builds up
 * and ends with the wait.
 */
#include "scenes/WaitingLook.h"

#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Text.h"

namespace scenes {

bool WaitingLook::IsWaiting() const { return waiting != nullptr && waiting->activeInHierarchy(); }

void WaitingLook::Update(float /*deltaTime*/) {
  const bool wait = IsWaiting();
  if (face != nullptr) {
    // The weights add up to 1: white stays 1, pure red becomes 0.3.
    const float grey = ready.r * 0.3f + ready.g * 0.59f + ready.b * 0.11f;
    face->color = wait ? engine::Color(grey, grey, grey, ready.a * 0.55f) : ready;
  }
  if (caption != nullptr) {
    caption->color =
        wait ? engine::Color(captionReady.r, captionReady.g, captionReady.b, captionReady.a * 0.5f)
             : captionReady;
  }
}

}  // namespace scenes
