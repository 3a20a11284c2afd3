#pragma once
#include "engine/Bounds.h"
#include "engine/Component.h"

namespace engine {

class Rigidbody;

// Base of the collider shapes. A trigger collider reports overlaps with the
// colliders of rigid bodies (OnTriggerEnter/OnTriggerExit on both objects)
// instead of blocking them.
class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule };

  Collider();
  ~Collider() override;

  Vector3 center;  // in the object's local space
  bool isTrigger = false;

  virtual Shape shape() const = 0;
  // The world-space box around the shape.
  virtual Bounds bounds() const = 0;
  // The rigid body this collider moves with: on its object or an ancestor.
  Rigidbody* attachedRigidbody() const;
  bool Overlaps(const Collider& other) const;
  // Registration order, which keeps the order of contact reports stable.
  unsigned long long serial() const { return serial_; }

 private:
  friend class Physics;
  unsigned long long serial_ = 0;  // registration order, for a stable contact order
};

class BoxCollider final : public Collider {
 public:
  Vector3 size = Vector3::one();
  Shape shape() const override { return Shape::Box; }
  Bounds bounds() const override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  Shape shape() const override { return Shape::Sphere; }
  Bounds bounds() const override;
  Vector3 worldCenter() const;
  float worldRadius() const;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // axis of the capsule: 0 x, 1 y, 2 z
  Shape shape() const override { return Shape::Capsule; }
  Bounds bounds() const override;
  // The segment between the centres of the two end spheres, in world space.
  void Segment(Vector3& a, Vector3& b) const;
  float worldRadius() const;
};

}  // namespace engine
