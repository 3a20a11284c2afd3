/*
 * Each frame, puts an object that has slid behind ReturnBehindZ back at Point's current position.
 */
#include "runner/MovingPlatform.h"

#include "engine/GameObject.h"

namespace runner {

void MovingPlatform::Update(float /*deltaTime*/) {
  if (Point == nullptr) return;
  engine::Transform& t = transform();
  if (t.position().z < ReturnBehindZ) t.SetPosition(Point->transform().position());
}

}  // namespace runner
