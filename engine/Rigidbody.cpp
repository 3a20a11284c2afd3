/*
 * Collects forces between physics steps and turns them into motion. AddForce only fills two
 * pending sums, one scaled by the step time and one applied whole; Integrate empties them, updates
 * the velocity and then moves the transform.
 */
#include "engine/Rigidbody.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"

namespace engine {

Rigidbody::Rigidbody() { Physics::Add(*this); }

Rigidbody::~Rigidbody() { Physics::Remove(*this); }

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // A mass of zero or less makes Force and Impulse do nothing, avoiding a division by zero.
  const float inverseMass = mass > 0 ? 1.0f / mass : 0.0f;
  switch (mode) {
    case ForceMode::Force:
      pendingAcceleration_ += force * inverseMass;
      break;
    case ForceMode::Acceleration:
      pendingAcceleration_ += force;
      break;
    case ForceMode::Impulse:
      pendingVelocityChange_ += force * inverseMass;
      break;
    case ForceMode::VelocityChange:
      pendingVelocityChange_ += force;
      break;
  }
}

void Rigidbody::Integrate(float dt, Vector3 g) {
  const Vector3 acceleration = pendingAcceleration_;
  const Vector3 push = pendingVelocityChange_;
  // Cleared even for kinematic bodies, so old forces don't burst out when isKinematic is switched
  // off.
  pendingAcceleration_ = {};
  pendingVelocityChange_ = {};
  if (isKinematic) {
    return;
  }
  velocity += push + acceleration * dt;
  if (useGravity) {
    velocity += g * dt;
  }
  if (drag > 0) {
    // This form stays between 0 and 1, so strong drag slows a body but can't reverse it.
    velocity *= 1.0f / (1.0f + drag * dt);
  }
  if (constraints & RigidbodyConstraints::FreezePositionX) velocity.x = 0;
  if (constraints & RigidbodyConstraints::FreezePositionY) velocity.y = 0;
  if (constraints & RigidbodyConstraints::FreezePositionZ) velocity.z = 0;
  if (constraints & RigidbodyConstraints::FreezeRotationX) angularVelocity.x = 0;
  if (constraints & RigidbodyConstraints::FreezeRotationY) angularVelocity.y = 0;
  if (constraints & RigidbodyConstraints::FreezeRotationZ) angularVelocity.z = 0;

  Transform& t = transform();
  t.SetPosition(t.position() + velocity * dt);
  if (angularVelocity.sqrMagnitude() > 0) {
    // Half a turn per second (pi) over 0.02 s gives 3.6 degrees.
    const Vector3 turn = angularVelocity * (dt * Mathf::Rad2Deg);
    t.SetRotation(Quaternion::AngleAxis(turn.magnitude(), turn) * t.rotation());
  }
}

}  // namespace engine
