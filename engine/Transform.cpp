/*
 * Computes world-space values by recursion up the parent chain and passes hierarchy changes and
 * lookups to the owning GameObject. The world setters go the other way: they convert into the
 * parent's space and store only the local value. Without a parent, local and world values are the
 * same.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p != nullptr ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_.SetParent(parent != nullptr ? &parent->gameObject() : nullptr, worldPositionStays);
}

std::size_t Transform::childCount() const { return owner_.childCount(); }

Transform& Transform::GetChild(std::size_t index) const { return owner_.child(index).transform(); }

Transform* Transform::Find(std::string_view childName) const {
  GameObject* child = owner_.FindChild(childName);
  return child != nullptr ? &child->transform() : nullptr;
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p != nullptr ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  localPosition_ = p != nullptr ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  const Transform* p = parent();
  return p != nullptr ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  const Transform* p = parent();
  localRotation_ = (p != nullptr ? p->rotation().Inverse() * world : world).normalized();
}

Vector3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p != nullptr ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// Scales first, then rotates, then moves. Unrotated at x = 1 with scale 2, local x = 3 gives 1 + 2
// * 3 = 7.
Vector3 Transform::TransformPoint(Vector3 local) const {
  return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 scale = lossyScale();
  const Vector3 unrotated = rotation().Inverse() * (world - position());
  // An axis scaled to zero has no inverse, so it yields 0 instead of dividing by zero; SetPosition
  // under such a parent loses that coordinate.
  auto safe = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {safe(unrotated.x, scale.x), safe(unrotated.y, scale.y), safe(unrotated.z, scale.z)};
}

}  // namespace engine
