/*
 * Builds, converts and blends rotations stored as x, y, z, w, with angles in degrees at the
 * interface and radians inside. Inputs too short to give a direction fall back to identity instead
 * of dividing by zero. Comparison and blending treat q and -q as the same rotation, and
 * RotateTowards rests on Angle and SlerpUnclamped.
 */
#include "engine/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/Mathf.h"

namespace engine {

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
  const Quaternion qx = AngleAxis(xDegrees, Vector3::right());
  const Quaternion qy = AngleAxis(yDegrees, Vector3::up());
  const Quaternion qz = AngleAxis(zDegrees, Vector3::forward());
  // The rightmost factor acts first: z, then x, then y. eulerAngles assumes this order, so the two
  // must change together.
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) {
    return identity();
  }
  // A quaternion holds half the angle: 90 degrees about the y axis gives (0, 0.7071, 0, 0.7071).
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) {
    return identity();
  }
  Vector3 r = Vector3::Cross(up, f).normalized();
  // Happens when up is parallel to the view direction, as when looking straight up; another
  // reference axis then supplies the side vector.
  if (r.sqrMagnitude() == 0.0f) {
    r = Vector3::Cross(Vector3::forward(), f).normalized();
  }
  // Recomputed at right angles to both, so the up argument is only a hint.
  const Vector3 u = Vector3::Cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  Quaternion q;
  const float trace = m00 + m11 + m22;
  // Each branch solves first for a component that is well away from zero, because s, four times
  // that component, divides the others. No rotation has trace 3, so s = 4 and w = 1; a half turn
  // about y has trace -1 and takes the m11 branch with y = 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Vector3 Quaternion::eulerAngles() const {
  const Quaternion q = normalized();
  // Matrix entries of R = Ry * Rx * Rz.
  const float m12 = 2 * (q.y * q.z - q.w * q.x);
  const float m02 = 2 * (q.x * q.z + q.w * q.y);
  const float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  const float m10 = 2 * (q.x * q.y + q.w * q.z);
  const float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  const float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  const float m20 = 2 * (q.x * q.z - q.w * q.y);

  // Rounding can push the value just past 1, where asin would give NaN.
  const float sinX = std::clamp(-m12, -1.0f, 1.0f);
  float ax = std::asin(sinX);
  float ay = 0;
  float az = 0;
  // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told apart, so
  // the whole turn goes to y and z stays 0.
  if (std::fabs(sinX) < 0.99999f) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    ay = std::atan2(-m20, m00);
  }
  auto wrap = [](float radians) {
    float d = radians * Mathf::Rad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Keeps a tiny negative angle from showing as almost 360; -90 still becomes 270.
    if (d >= 359.9999f) d = 0;
    return d;
  };
  return {wrap(ax), wrap(ay), wrap(az)};
}

Quaternion Quaternion::normalized() const {
  const float m = std::sqrt(Dot(*this, *this));
  if (m < 1e-8f) {
    return identity();
  }
  return {x / m, y / m, z / m, w / m};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value makes q and -q measure as equal, and the cap keeps acos within its domain.
  const float dot = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // Rotations less than about 0.16 degrees apart count as 0, which RotateTowards uses to finish on
  // the target.
  return dot > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(dot) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = a.normalized();
  b = b.normalized();
  float dot = Dot(a, b);
  if (dot < 0) {  // take the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // For nearly equal rotations sinTheta approaches 0 and the weights below lose precision, so a
  // normalised straight blend is used.
  if (dot > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
  }
  const float theta = std::acos(dot);
  const float sinTheta = std::sin(theta);
  const float wa = std::sin((1 - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // Also keeps a zero angle out of the division below.
  if (angle == 0.0f || maxDegreesDelta >= angle) {
    return to;
  }
  // A limit of 30 on a 90 degree gap gives t = 1/3. A negative limit is held at 0 and so does not
  // turn away from the target.
  return SlerpUnclamped(from, to, std::max(0.0f, maxDegreesDelta / angle));
}

// Compares rotations, not components, within a tolerance, so a == b and b == c do not ensure a ==
// c.
bool Quaternion::operator==(Quaternion o) const {
  return std::fabs(Dot(normalized(), o.normalized())) > 1.0f - 1e-6f;
}

std::ostream& operator<<(std::ostream& out, Quaternion q) {
  return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
