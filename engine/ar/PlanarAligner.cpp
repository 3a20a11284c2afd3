/*
 * Refines a rough homography from a reference picture to a camera frame, then scores how well the
 * frame matches there. The constructor prepares the reference at falling sizes, each with its
 * corner points and flow pyramid. Align runs the passes: it measures the projected corners, picks
 * a size near that extent, and lets Correct warp the frame back, track the points and fold the
 * fitted correction into the homography. Correlation then decides whether the picture is found.
 * The calls share member buffers that are overwritten each time, so one aligner cannot serve two
 * threads at once.
 */
#include "engine/ar/PlanarAligner.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace engine::ar {
namespace {

constexpr double kLevelStep = 1.25;
constexpr int kSmallestLevel = 40;
constexpr int kCheckSide = 100;  // the final check's copy, pixels at most

std::vector<cv::Point2f> SquareCorners(cv::Size size) {
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

// From reference pixels to those of a copy `s` times its size. Pixel centres meet
// (x + 0.5) s - 0.5: a plain scaling would leave the copy's half a pixel astray.
cv::Matx33d ToLevel(cv::Vec2d s) {
  // At s = 0.5 the offset is -0.25, so reference pixels 0 and 1 land at -0.25 and 0.25, evenly
  // about the copy's pixel 0.
  return {s[0], 0, (s[0] - 1.0) / 2.0, 0, s[1], (s[1] - 1.0) / 2.0, 0, 0, 1};
}
// The inverse of ToLevel: at s = 0.5 the copy's pixel 0 goes back to 0.5, midway between reference
// pixels 0 and 1.
cv::Matx33d FromLevel(cv::Vec2d s) {
  return {1 / s[0], 0, (1.0 - s[0]) / 2.0 / s[0], 0, 1 / s[1], (1.0 - s[1]) / 2.0 / s[1], 0, 0, 1};
}

}  // namespace

PlanarAligner::PlanarAligner(const cv::Mat& referenceGray, Settings settings)
    : settings_(settings), size_(referenceGray.size()) {
  CV_Assert(referenceGray.type() == CV_8UC1 && !referenceGray.empty());
  const cv::Size window(settings_.window, settings_.window);
  // A shorter side of 300 gives ten levels, the last about 300 / 1.25^9 = 40.3 pixels. A reference
  // under 40 pixels gives none and fails the assertion after the loop.
  for (double scale = 1.0; std::min(size_.width, size_.height) * scale >= kSmallestLevel;
       scale /= kLevelStep) {
    Level level;
    // The size rounded to whole pixels, and the scales that map the reference exactly
    // onto it (resize keeps a scale it is given even when the size is rounded).
    const cv::Size size(static_cast<int>(std::lround(size_.width * scale)),
                        static_cast<int>(std::lround(size_.height * scale)));
    level.scale = {static_cast<double>(size.width) / size_.width,
                   static_cast<double>(size.height) / size_.height};
    if (size == size_) {
      level.gray = referenceGray.clone();
    } else {
      cv::resize(referenceGray, level.gray, size, 0, 0, cv::INTER_AREA);
    }
    // Points well inside: a window reaching past the picture's edge would see the table.
    const int margin = settings_.window / 2 + 1;
    cv::Mat inside = cv::Mat::zeros(level.gray.size(), CV_8U);
    if (level.gray.cols > 2 * margin && level.gray.rows > 2 * margin) {
      inside(cv::Rect(margin, margin, level.gray.cols - 2 * margin, level.gray.rows - 2 * margin)).setTo(255);
    }
    // Points spread with the level's size: a shorter side of 280 keeps them 20 pixels apart, and
    // anything under 42 falls back to 3.
    const double spacing = std::max(3.0, std::min(level.gray.cols, level.gray.rows) / 14.0);
    cv::goodFeaturesToTrack(level.gray, level.points, settings_.points, 0.01, spacing, inside, 5);
    // Window and level count must match those Correct gives the flow, which relies on the border
    // padded here.
    cv::buildOpticalFlowPyramid(level.gray, level.pyramid, window, settings_.flowLevels);
    levels_.push_back(std::move(level));
  }
  CV_Assert(!levels_.empty());
}

const PlanarAligner::Level& PlanarAligner::LevelFor(double extent) const {
  // Levels run from large to small, so the first that fits is the largest. The 5% allowance avoids
  // dropping a size for a hair: with widths 400, 320 and 256, an extent of 310 allows 325.5 and
  // takes 320, while 300 allows 315 and takes 256.
  const double wanted = std::min(extent, static_cast<double>(settings_.largest)) * 1.05;
  for (const Level& level : levels_) {
    if (level.gray.cols <= wanted) {
      return level;
    }
  }
  return levels_.back();
}

bool PlanarAligner::Correct(const cv::Mat& frameGray, const Level& level, Result& result) {
  // Right to left: level pixels to reference pixels, then to the frame by the current guess.
  const cv::Matx33d toFrame = result.homography * FromLevel(level.scale);
  cv::perspectiveTransform(level.points, at_, toFrame);
  const float margin = static_cast<float>(settings_.window) / 2.0f;
  from_.clear();
  // Only points whose flow window lies inside the frame are followed. Their count is also what the
  // inlier share is measured against at the end.
  for (std::size_t i = 0; i < at_.size(); ++i) {
    const cv::Point2f p = at_[i];
    if (p.x >= margin && p.y >= margin && p.x < frameGray.cols - margin && p.y < frameGray.rows - margin) {
      from_.push_back(level.points[i]);
    }
  }
  result.points = static_cast<int>(from_.size());
  result.inliers = 0;
  if (result.points < settings_.minInliers) {
    return false;
  }
  // toFrame already leads from the output to the frame, the direction in which warping samples;
  // without WARP_INVERSE_MAP OpenCV would invert it first.
  cv::warpPerspective(frameGray, warped_, toFrame, level.gray.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                      cv::BORDER_REPLICATE);
  // The light as the reference's: the same mean and contrast over what is in the frame.
  std::vector<cv::Point2f> corners;
  cv::perspectiveTransform(SquareCorners(level.gray.size()), corners, toFrame);
  const bool whole = std::all_of(corners.begin(), corners.end(), [&](const cv::Point2f& c) {
    return c.x >= 0 && c.y >= 0 && c.x <= frameGray.cols && c.y <= frameGray.rows;
  });
  cv::Scalar referenceMean, referenceDeviation, seenMean, seenDeviation;
  if (whole) {
    cv::meanStdDev(level.gray, referenceMean, referenceDeviation);
    cv::meanStdDev(warped_, seenMean, seenDeviation);
  } else {
    // When the frame cuts the picture off, the replicated border would distort mean and contrast,
    // so warping an all-255 frame marks the pixels that were really seen.
    if (ones_.size() != frameGray.size()) {
      ones_ = cv::Mat(frameGray.size(), CV_8U, cv::Scalar(255));
    }
    cv::warpPerspective(ones_, valid_, toFrame, level.gray.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::meanStdDev(level.gray, referenceMean, referenceDeviation, valid_);
    cv::meanStdDev(warped_, seenMean, seenDeviation, valid_);
  }
  if (seenDeviation[0] < 2.0) {
    return false;  // nothing but a flat colour where the picture should be
  }
  // With a reference of mean 120 and deviation 50, and a view of 90 and 25, the gain is 2 and the
  // offset 120 - 180 = -60, which takes 90 to 120.
  const double gain = referenceDeviation[0] / seenDeviation[0];
  warped_.convertTo(warped_, CV_8U, gain, referenceMean[0] - seenMean[0] * gain);

  const cv::Size window(settings_.window, settings_.window);
  // Under a perfect guess each point would be found where it started; the shifts between from_ and
  // to_ are the guess's error in level pixels.
  cv::calcOpticalFlowPyrLK(level.pyramid, warped_, from_, to_, status_, error_, window, settings_.flowLevels,
                           cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.02), 0,
                           1e-4);
  kept_.clear();
  went_.clear();
  for (std::size_t i = 0; i < from_.size(); ++i) {
    if (status_[i] != 0) {
      kept_.push_back(from_[i]);
      went_.push_back(to_[i]);
    }
  }
  if (static_cast<int>(kept_.size()) < settings_.minInliers) {
    return false;
  }
  const cv::Mat correction =
      cv::findHomography(kept_, went_, cv::RANSAC, settings_.pixels, inliers_, 200, 0.995);
  if (correction.empty()) {
    return false;
  }
  result.inliers = cv::countNonZero(inliers_);
  // Right to left: reference to level, level to where the points were really found, then to the
  // frame. It is stored before the last test, so a rejected pass still changes the homography.
  result.homography = toFrame * cv::Matx33d(correction) * ToLevel(level.scale);
  // Points lost by the flow count against the share: with 60 in the frame, the default 0.5 asks
  // for 30 inliers, not just 12.
  return result.inliers >= settings_.minInliers && result.inliers >= settings_.minInlierShare * result.points;
}

// Normalised correlation over the visible pixels: 1 for a view equal to the reference up to
// brightness and contrast, near 0 for an unrelated one.
double PlanarAligner::Correlation(const cv::Mat& frameGray, const cv::Matx33d& homography) {
  std::vector<cv::Point2f> corners;
  cv::perspectiveTransform(SquareCorners(size_), corners, homography);
  double extent = 0.0;
  for (int i = 0; i < 4; ++i)
    extent = std::max(extent, static_cast<double>(cv::norm(corners[i] - corners[(i + 1) % 4])));
  const Level& level = LevelFor(std::min(extent, static_cast<double>(kCheckSide)));
  const cv::Matx33d toFrame = homography * FromLevel(level.scale);
  cv::warpPerspective(frameGray, warped_, toFrame, level.gray.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                      cv::BORDER_CONSTANT, cv::Scalar(0));
  if (ones_.size() != frameGray.size()) {
    ones_ = cv::Mat(frameGray.size(), CV_8U, cv::Scalar(255));
  }
  cv::warpPerspective(ones_, valid_, toFrame, level.gray.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                      cv::BORDER_CONSTANT, cv::Scalar(0));
  const int seen = cv::countNonZero(valid_);
  if (seen < static_cast<int>(level.gray.total() / 4)) {
    return 0.0;  // too little of it in the frame to tell
  }
  cv::Mat a, b;
  level.gray.convertTo(a, CV_32F);
  warped_.convertTo(b, CV_32F);
  a -= cv::mean(a, valid_);
  b -= cv::mean(b, valid_);
  // Cleared after the means are taken off, so pixels outside the frame add nothing to the products
  // below.
  a.setTo(0, valid_ == 0);
  b.setTo(0, valid_ == 0);
  const double energy = std::sqrt(a.dot(a) * b.dot(b));
  // A flat view or reference has no energy; it scores 0 instead of dividing by zero.
  return energy > 0.0 ? a.dot(b) / energy : 0.0;
}

PlanarAligner::Result PlanarAligner::Align(const cv::Mat& frameGray, const cv::Matx33d& guess, int passes) {
  Result result;
  result.homography = guess;
  std::vector<cv::Point2f> corners, corrected;
  cv::perspectiveTransform(SquareCorners(size_), corners, result.homography);
  for (int pass = 0; pass < passes; ++pass) {
    double extent = 0.0;
    for (int i = 0; i < 4; ++i) {
      if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) return result;
      extent = std::max(extent, static_cast<double>(cv::norm(corners[i] - corners[(i + 1) % 4])));
    }
    // A failed pass ends with found still false and no correlation computed, even if earlier
    // passes succeeded.
    if (!Correct(frameGray, LevelFor(extent), result)) {
      return result;
    }
    // A correction of less than this leaves nothing for another pass to mend.
    cv::perspectiveTransform(SquareCorners(size_), corrected, result.homography);
    double moved = 0.0;
    for (int i = 0; i < 4; ++i)
      moved = std::max(moved, static_cast<double>(cv::norm(corrected[i] - corners[i])));
    // The next pass starts from the corrected corners, so its level is chosen afresh and its
    // movement measured on its own.
    std::swap(corners, corrected);
    if (moved < settings_.enough) {
      break;
    }
  }
  result.correlation = Correlation(frameGray, result.homography);
  result.found = result.correlation >= settings_.minCorrelation;
  return result;
}

}  // namespace engine::ar
