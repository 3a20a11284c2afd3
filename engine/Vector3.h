/*
 * A three-float value type for positions, directions and per-axis factors, passed and returned by
 * value. Products, per-axis helpers and interpolation are static functions that leave the caller's
 * vectors untouched. Lengths and distances come from sqrMagnitude, and the compound operators
 * assign the results of the plain ones.
 */
#pragma once
#include <cmath>
#include <ostream>

namespace engine {

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  // A vector no longer than 1e-5 comes back as exactly zero instead of being divided by a tiny
  // length, so a caller that needs a direction must allow for zero.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
  }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  // Equal within 1e-5 of each other, the usual tolerance of game code comparisons.
  constexpr bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order matters: Cross(right(), up()) is (0, 0, 1), which is forward(), and swapping the
  // arguments gives back().
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  // Works on each axis alone, so the result may be neither argument: (1, 5, 0) and (2, 3, 0) give
  // (1, 3, 0). If one operand is NaN, fmin returns the other.
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
  }
  // Moves current toward target by at most maxDistanceDelta, landing exactly on target.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float distance = delta.magnitude();
    // The zero test matters when maxDistanceDelta is negative: the first test then fails, and the
    // division below would be 0 / 0.
    if (distance <= maxDistanceDelta || distance == 0.0f) {
      return target;
    }
    // From the origin to (10, 0, 0) with a step of 3, the direction is (1, 0, 0) and the result
    // (3, 0, 0).
    return current + delta / distance * maxDistanceDelta;
  }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

inline std::ostream& operator<<(std::ostream& out, Vector3 v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
