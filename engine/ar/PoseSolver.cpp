#include "engine/ar/PoseSolver.h"

#include <cmath>
#include <vector>

#include <opencv2/calib3d.hpp>

namespace engine::ar {

std::optional<ImagePose> SolvePose(const std::array<Vector2, 4>& corners, int width, int height,
                                   float verticalFov, float pictureWidth, float pictureHeight) {
  if (width <= 0 || height <= 0 || !(verticalFov > 1.0f && verticalFov < 179.0f)) {
    return std::nullopt;
  }
  // The picture in OpenCV's object axes: x right, y down its face, z into it.
  const float hw = pictureWidth / 2, hh = pictureHeight / 2;
  const std::vector<cv::Point3f> model = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
  std::vector<cv::Point2f> seen;
  for (const Vector2& c : corners) seen.emplace_back(c.x, c.y);
  const double f = height * 0.5 / std::tan(verticalFov * 0.5 * CV_PI / 180.0);
  const cv::Matx33d k(f, 0, width * 0.5, 0, f, height * 0.5, 0, 0, 1);
  cv::Vec3d rvec, tvec;
  try {
    if (!cv::solvePnP(model, seen, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE)) {
      return std::nullopt;
    }
  } catch (const cv::Exception&) {
    return std::nullopt;
  }
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  // OpenCV's camera has y down, the engine's y up (flip F); the picture's engine axes
  // are (x, -z, -y) of its OpenCV axes (A). Both flips are reflections, so F R A is a
  // proper rotation again.
  const cv::Matx33d flip(1, 0, 0, 0, -1, 0, 0, 0, 1);
  const cv::Matx33d axes(1, 0, 0, 0, 0, -1, 0, -1, 0);
  const cv::Matx33d e = flip * r * axes;
  const Vector3 forward(static_cast<float>(e(0, 2)), static_cast<float>(e(1, 2)),
                        static_cast<float>(e(2, 2)));
  const Vector3 up(static_cast<float>(e(0, 1)), static_cast<float>(e(1, 1)), static_cast<float>(e(2, 1)));
  ImagePose pose;
  pose.space = ImagePose::Space::Camera;
  pose.position = {static_cast<float>(tvec[0]), static_cast<float>(-tvec[1]), static_cast<float>(tvec[2])};
  pose.rotation = Quaternion::LookRotation(forward, up);
  for (int i = 0; i < 4; ++i) {
    pose.corners[i] = {corners[i].x / width, corners[i].y / height};
  }
  if (!std::isfinite(pose.position.x) || !std::isfinite(pose.position.y) || pose.position.z <= 0.0f) {
    return std::nullopt;
  }
  return pose;
}

}  // namespace engine::ar
