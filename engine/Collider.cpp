/*
 * Decides whether two colliders overlap in world space. Overlaps first compares their bounding
 * boxes, then treats spheres and capsules as segments with a radius, measured against each other
 * or against the other's world box. Centres and sizes are worked out from the transform at each
 * call, so a moved object needs no update here. Colliders join Physics when built and leave it
 * when destroyed.
 */
#include "engine/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics.h"
#include "engine/Rigidbody.h"

namespace engine {
namespace {

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float AxisValue(Vector3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

Vector3 Axis(int axis) {
  return axis == 0 ? Vector3::right() : (axis == 2 ? Vector3::forward() : Vector3::up());
}

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
  const Vector3 ab = b - a;
  const float length2 = ab.sqrMagnitude();
  // A sphere's segment has no length, and the division below would be by zero.
  if (length2 < 1e-12f) {
    return a;
  }
  // The share of the way from a to b, held to the ends: for a segment from 0 to 4 and a point at
  // 5, 20/16 = 1.25 becomes 1, which is b.
  const float t = std::clamp(Vector3::Dot(p - a, ab) / length2, 0.0f, 1.0f);
  return a + ab * t;
}

// Squared distance between segments p1-q1 and p2-q2.
float SegmentDistance2(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
  // The closest points are p1 + d1 * s and p2 + d2 * t, with s and t from 0 to 1. Either segment
  // may be a single point, which is why lengths are tested before dividing.
  const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Vector3::Dot(d2, r);
  float s = 0, t = 0;
  if (a < 1e-12f && e < 1e-12f) {
    return r.sqrMagnitude();
  }
  if (a < 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = Vector3::Dot(d1, r);
    if (e < 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = Vector3::Dot(d1, d2), denom = a * e - b * b;
      // For parallel segments denom is near zero; s starts at 0 and t is then found to suit it.
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // When t falls outside the second segment it is pinned to that end, and s must be solved
      // again for the end point.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

// A sphere or capsule as a segment with a radius (a sphere's segment is a point).
struct Round {
  Vector3 a, b;
  float radius;
};

// The casts rely on shape() naming the real class. For other shapes out is left unset and false is
// returned.
bool AsRound(const Collider& c, Round& out) {
  if (c.shape() == Collider::Shape::Sphere) {
    const auto& s = static_cast<const SphereCollider&>(c);
    out = {s.worldCenter(), s.worldCenter(), s.worldRadius()};
    return true;
  }
  if (c.shape() == Collider::Shape::Capsule) {
    const auto& s = static_cast<const CapsuleCollider&>(c);
    s.Segment(out.a, out.b);
    out.radius = s.worldRadius();
    return true;
  }
  return false;
}

bool RoundTouchesBox(const Round& r, const Bounds& box) {
  // Two refinement passes between the segment and the box find the closest pair
  // closely enough for convex shapes of game size.
  Vector3 p = ClosestOnSegment(r.a, r.b, box.center);
  for (int i = 0; i < 2; ++i) {
    const Vector3 q = box.ClosestPoint(p);
    p = ClosestOnSegment(r.a, r.b, q);
  }
  // Strictly less, so a shape that just touches the surface does not count.
  return (box.ClosestPoint(p) - p).sqrMagnitude() < r.radius * r.radius;
}

}  // namespace

// The derived shape is not yet built here, and already gone in the destructor, so neither Physics
// call can ask for its bounds.
Collider::Collider() { Physics::Add(*this); }

Collider::~Collider() { Physics::Remove(*this); }

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

bool Collider::Overlaps(const Collider& other) const {
  const Bounds mine = bounds();
  const Bounds theirs = other.bounds();
  // Each box encloses its whole shape, so boxes that are apart settle it cheaply.
  if (!mine.Intersects(theirs)) {
    return false;
  }
  Round a{}, b{};
  const bool roundA = AsRound(*this, a);
  const bool roundB = AsRound(other, b);
  if (roundA && roundB) {
    const float reach = a.radius + b.radius;
    // Squares are compared to spare a root. Radii 1 and 2 with centres 3 apart give 9 < 9, which
    // is no overlap.
    return SegmentDistance2(a.a, a.b, b.a, b.b) < reach * reach;
  }
  if (roundA) {
    return RoundTouchesBox(a, theirs);
  }
  if (roundB) {
    return RoundTouchesBox(b, mine);
  }
  return true;  // box against box: their world boxes overlap
}

Bounds BoxCollider::bounds() const {
  const Transform& t = transform();
  // A mirrored object has a negative scale; Abs keeps the half sizes positive.
  const Vector3 half = Abs(Vector3::Scale(size, t.lossyScale())) * 0.5f;
  const Quaternion rotation = t.rotation();
  // The box around the turned box: project its three half axes.
  const Vector3 ax = Abs(rotation * Vector3(half.x, 0, 0));
  const Vector3 ay = Abs(rotation * Vector3(0, half.y, 0));
  const Vector3 az = Abs(rotation * Vector3(0, 0, half.z));
  // A unit cube turned 45 degrees about y reaches 0.354 + 0.354 = 0.707 along x, instead of 0.5.
  return {t.TransformPoint(center), ax + ay + az};
}

Vector3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::worldRadius() const {
  const Vector3 s = Abs(transform().lossyScale());
  // Uneven scale does not squash a sphere; the largest axis counts. Radius 0.5 at scale (1, 2, 3)
  // gives 1.5.
  return radius * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const {
  const float r = worldRadius();
  return {worldCenter(), {r, r, r}};
}

float CapsuleCollider::worldRadius() const {
  const Vector3 s = Abs(transform().lossyScale());
  // Each row holds the two scales across that axis. With direction 1, radius 0.5 and scale (2, 5,
  // 3) the radius is 1.5; the 5 only affects the height.
  const float across[3][2] = {{s.y, s.z}, {s.x, s.z}, {s.x, s.y}};
  const int axis = std::clamp(direction, 0, 2);
  return radius * std::max(across[axis][0], across[axis][1]);
}

void CapsuleCollider::Segment(Vector3& a, Vector3& b) const {
  const int axis = std::clamp(direction, 0, 2);
  const Transform& t = transform();
  const float scaledHeight = height * std::fabs(AxisValue(t.lossyScale(), axis));
  // The height includes both round ends: height 2 with radius 0.5 leaves 0.5 each way. A capsule
  // shorter than its two radii shrinks to a sphere.
  const float half = std::max(0.0f, scaledHeight * 0.5f - worldRadius());
  const Vector3 c = t.TransformPoint(center);
  // Only the rotation is applied, since half already includes the scale.
  const Vector3 along = t.rotation() * Axis(axis) * half;
  a = c - along;
  b = c + along;
}

Bounds CapsuleCollider::bounds() const {
  Vector3 a, b;
  Segment(a, b);
  const float r = worldRadius();
  return Bounds::FromMinMax(Vector3::Min(a, b) - Vector3(r, r, r), Vector3::Max(a, b) + Vector3(r, r, r));
}

}  // namespace engine
