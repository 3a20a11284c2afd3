/*
 * Holds an object's placement relative to its parent and derives the world-space view from it on
 * request. Only the three local values are stored, so nothing needs refreshing when an ancestor
 * moves, but each world read walks up to the root. The hierarchy itself belongs to the GameObject,
 * which this class reaches through its owner reference.
 */
#pragma once
#include <cstddef>
#include <string_view>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a GameObject, local to its parent.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const;
  Transform& GetChild(std::size_t index) const;
  // A direct child by name, or nullptr.
  Transform* Find(std::string_view childName) const;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  // Normalizing keeps the rotation at unit length, so rounding errors do not build up over
  // repeated Rotate calls.
  void SetLocalRotation(Quaternion q) { localRotation_ = q.normalized(); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // Multiplies the scales along the chain axis by axis and ignores the rotations between them, so
  // it is only approximate for a rotated child of an unevenly scaled parent.
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  // Moves by a world-space offset.
  void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
  // Turns by Euler angles about the object's own axes.
  void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  // Applies rotation only; unlike TransformPoint, neither position nor scale affects the result.
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

 private:
  // A reference, not ownership: the GameObject must outlive its Transform, and the link cannot be
  // changed later.
  GameObject& owner_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
};

}  // namespace engine
