/*
 * Tests four corners in order of cost and dependence: finite values first, then turn direction and
 * angle at each corner while the area adds up, then area, shortest side and opposite sides. The
 * first failed limit rejects the quadrilateral.
 */
#include "engine/ar/QuadCheck.h"

#include <algorithm>
#include <cmath>

namespace engine::ar {

bool PlausibleQuad(const std::array<Vector2, 4>& c, int frameWidth, int frameHeight,
                   const QuadLimits& limits) {
  // This must come first: comparisons with NaN are false, so a NaN corner would slip past the
  // rejections below.
  for (const Vector2& p : c) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      return false;
    }
  }
  double area = 0.0;
  float side[4];
  for (int i = 0; i < 4; ++i) {
    const Vector2 a = c[i], b = c[(i + 1) % 4], n = c[(i + 2) % 4];
    const double ex = b.x - a.x, ey = b.y - a.y, fx = n.x - b.x, fy = n.y - b.y;
    // In y-down pixels the picture's corners run clockwise: every turn is positive.
    // A negative turn is a mirrored or folded quadrilateral.
    const double turn = ex * fy - ey * fx;
    if (turn <= 0.0) {
      return false;
    }
    side[i] = static_cast<float>(std::hypot(ex, ey));
    const double lengths = std::hypot(ex, ey) * std::hypot(fx, fy);
    if (lengths <= 0.0) {
      return false;
    }
    // The corner's inner angle at b, between b->a and b->n.
    const double cosine = (-ex * fx - ey * fy) / lengths;
    const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / 3.14159265358979;
    if (angle < limits.minAngle || angle > limits.maxAngle) {
      return false;
    }
    area += a.x * b.y - b.x * a.y;
  }
  area = std::abs(area) / 2.0;
  const double frame = static_cast<double>(frameWidth) * frameHeight;
  // By default a 640 x 480 frame accepts 614.4 to 1228800 square pixels; the upper limit exceeds
  // the frame because corners may lie outside it.
  if (area < limits.minAreaShare * frame || area > limits.maxAreaShare * frame) {
    return false;
  }
  const float longest = std::max({side[0], side[1], side[2], side[3]});
  const float shortest = std::min({side[0], side[1], side[2], side[3]});
  if (shortest < limits.minSideShare * longest) {
    return false;
  }
  // Sides i and i + 2 face each other: lengths 100 and 25 give 4, within the default 5.
  for (int i = 0; i < 2; ++i) {
    const float longer = std::max(side[i], side[i + 2]), shorter = std::min(side[i], side[i + 2]);
    if (shorter <= 0.0f || longer / shorter > limits.maxSideRatio) {
      return false;
    }
  }
  return true;
}

}  // namespace engine::ar
