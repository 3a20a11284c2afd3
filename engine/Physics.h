#pragma once
#include <cstddef>
#include <vector>

#include "engine/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;

// The physics step, once a frame before Start and Update: moves rigid bodies
// by the frame's scaled time, keeps them out of solid colliders, then reports
// trigger contacts. A pair counts when at least one collider is a trigger and
// at least one moves with a rigid body. Enters and exits go to every awake
// component of both objects. A collider that is disabled, deactivated or
// destroyed leaves its contacts silently (no exit), and reports an enter
// again if it comes back overlapping.
class Physics {
 public:
  static inline Vector3 gravity{0.0f, -9.81f, 0.0f};

  static void Step(float dt);
  static std::size_t contactCount();
  static void Reset();

  // Registration by the components themselves.
  static void Add(Collider& collider);
  static void Remove(Collider& collider);
  static void Add(Rigidbody& body);
  static void Remove(Rigidbody& body);
};

}  // namespace engine
