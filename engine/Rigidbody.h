#pragma once
#include "engine/Component.h"
#include "engine/Vector3.h"

namespace engine {

enum class ForceMode {
  Force,           // a force acting during one physics step (mass counts)
  Acceleration,    // like Force, ignoring mass
  Impulse,         // an instant push (mass counts)
  VelocityChange,  // an instant push, ignoring mass
};

// Constraint flags; combine with |.
struct RigidbodyConstraints {
  enum : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
  };
};

// A body moved by the physics step: gravity, forces and its velocity. Its
// non-trigger colliders are pushed out of other solid colliders; its
// colliders report trigger contacts.
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;
  bool useGravity = true;
  bool isKinematic = false;  // moved by code only
  Vector3 velocity;
  Vector3 angularVelocity;  // radians per second about each axis
  unsigned constraints = RigidbodyConstraints::None;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Forces added since the last step (as accelerations), applied at the next one.
  Vector3 pendingAcceleration() const { return pendingAcceleration_; }
  void Sleep() {
    velocity = {};
    angularVelocity = {};
  }

  // Physics internals: one step of dt seconds.
  void Integrate(float dt, Vector3 gravity);

 private:
  Vector3 pendingAcceleration_;
  Vector3 pendingVelocityChange_;
};

}  // namespace engine
