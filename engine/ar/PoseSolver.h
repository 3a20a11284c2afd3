#pragma once
// The camera-relative pose of a flat picture from its four corners in the camera's
// picture: a pinhole camera of the picture's vertical field of view, looking through
// the picture's centre, and OpenCV's planar pose solver (IPPE).
// The pose is in the engine's axes (ImagePose): the camera looks along +z with +y up;
// the picture's own x runs to its right, z toward its top edge and y out of it.

#include <array>

#include "engine/ImageTracker.h"
#include "engine/Vector2.h"

namespace engine::ar {

// `corners` in pixels (top left, top right, bottom right, bottom left) of a frame
// `width` x `height` spanning `verticalFov` degrees; the picture is `pictureWidth` x
// `pictureHeight` scene units. Returns nullopt when no pose fits.
std::optional<ImagePose> SolvePose(const std::array<Vector2, 4>& corners, int width, int height,
                                   float verticalFov, float pictureWidth, float pictureHeight);

}  // namespace engine::ar
