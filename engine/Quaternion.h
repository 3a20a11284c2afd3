#pragma once
#include "engine/Vector3.h"

namespace engine {

// A rotation. Euler angles are in degrees and applied like most engines do:
// around z first, then x, then y (so yaw never tilts the horizon).
struct Quaternion {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // The rotation that turns +z to `forward` with `up` as close to +y as it can be.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());

  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  Quaternion normalized() const;
  constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }

  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Turns `from` toward `to` by at most maxDegreesDelta, landing exactly on `to`.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  constexpr Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates a vector.
  constexpr Vector3 operator*(Vector3 v) const {
    const Vector3 q{x, y, z};
    const Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  // Same rotation (q and -q included), within a small tolerance.
  bool operator==(Quaternion o) const;
};

std::ostream& operator<<(std::ostream& out, Quaternion q);

}  // namespace engine
