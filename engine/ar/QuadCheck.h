#pragma once
// Whether four corners found for a picture can be that picture seen by a camera:
// a convex, unmirrored quadrilateral of a sensible size and shape. A homography fitted
// to chance matches in clutter fails this almost always.

#include <array>

#include "engine/Vector2.h"

namespace engine::ar {

struct QuadLimits {
  float minAreaShare = 0.002f;  // of the frame's area (a picture smaller than this is not trusted)
  float maxAreaShare = 4.0f;
  float minAngle = 20.0f;  // degrees, each corner's
  float maxAngle = 160.0f;
  float maxSideRatio = 5.0f;   // between opposite sides
  float minSideShare = 0.12f;  // the shortest side over the longest (a sliver is a picture seen edge on)
};

// Corners in pixels, y down: top left, top right, bottom right, bottom left.
bool PlausibleQuad(const std::array<Vector2, 4>& corners, int frameWidth, int frameHeight,
                   const QuadLimits& limits = {});

}  // namespace engine::ar
