#include "engine/ar/ImageDetector.h"

#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/CvPicture.h"
#include "engine/ar/PictureFiles.h"

namespace engine::ar {
namespace {

struct Learned {
  std::vector<cv::Point2f> points;  // in the reference picture
  cv::Mat descriptors;
  cv::Size size;
  std::unique_ptr<cv::FlannBasedMatcher> matcher;
};

// The picture as a camera sees it tilted `tilt` degrees about an axis at `axis`
// degrees in its plane: the homography from the picture into a canvas that holds it.
cv::Mat TiltedView(cv::Size size, double tilt, double axis, cv::Size& canvas) {
  const double t = tilt * CV_PI / 180.0, a = axis * CV_PI / 180.0;
  cv::Matx33d r;
  cv::Rodrigues(cv::Vec3d(std::cos(a), std::sin(a), 0.0) * t, r);
  const double w = size.width, h = size.height, s = std::max(w, h);
  const cv::Point2f from[4] = {{0, 0}, {static_cast<float>(w), 0}, {static_cast<float>(w), static_cast<float>(h)}, {0, static_cast<float>(h)}};
  cv::Point2f to[4];
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (int i = 0; i < 4; ++i) {
    const cv::Vec3d p = r * cv::Vec3d((from[i].x - w / 2) / s, (from[i].y - h / 2) / s, 0.0) + cv::Vec3d(0, 0, 1.8);
    to[i] = {static_cast<float>(p[0] / p[2] * s * 1.8), static_cast<float>(p[1] / p[2] * s * 1.8)};
    minX = std::min(minX, to[i].x), minY = std::min(minY, to[i].y), maxX = std::max(maxX, to[i].x), maxY = std::max(maxY, to[i].y);
  }
  for (auto& p : to) p -= cv::Point2f(minX, minY);
  canvas = cv::Size(static_cast<int>(std::ceil(maxX - minX)), static_cast<int>(std::ceil(maxY - minY)));
  return cv::getPerspectiveTransform(from, to);
}

}  // namespace

struct ImageDetector::Impl {
  Settings settings;
  cv::Ptr<cv::ORB> orb;
  std::vector<Learned> references;
  std::vector<Detection> detections;
  // Kept from frame to frame so that their buffers are reused.
  cv::Mat gray;
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  std::vector<std::vector<cv::DMatch>> knn;
  std::vector<cv::Point2f> from;
  std::vector<cv::Point2f> to;
  std::vector<unsigned char> mask;
  cv::Ptr<cv::ORB> closeUpOrb;
  cv::Mat closeUp;
  std::vector<cv::KeyPoint> closeKeypoints;
  cv::Mat closeDescriptors;

  void Learn(const ReferenceImage& reference) {
    if (reference.picture.empty()) {
      throw ArError("the reference picture \"" + reference.name + "\" is empty");
    }
    cv::Mat gray;
    cv::cvtColor(ViewOf(reference.picture), gray, cv::COLOR_RGB2GRAY);
    Learned learned;
    learned.size = gray.size();
    // The picture facing the camera and tilted four ways: ORB's features change with
    // a steep tilt, so the tilted views' features are learned too, each placed back
    // where it lies on the picture.
    struct View {
      double tilt, axis;
      int features;
    };
    std::vector<View> views = {{0, 0, settings.referenceFeatures}};
    for (const double axis : {0.0, 45.0, 90.0, 135.0}) views.push_back({settings.tiltedViews, axis, settings.referenceFeatures / 2});
    std::vector<cv::Mat> descriptors;
    for (const View& view : views) {
      cv::Size canvas = gray.size();
      const cv::Mat h = view.tilt == 0 ? cv::Mat::eye(3, 3, CV_64F) : TiltedView(gray.size(), view.tilt, view.axis, canvas);
      cv::Mat seen, mask;
      cv::warpPerspective(gray, seen, h, canvas, cv::INTER_AREA);
      cv::warpPerspective(cv::Mat(gray.size(), CV_8U, cv::Scalar(255)), mask, h, canvas, cv::INTER_NEAREST);
      cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 2);
      cv::Ptr<cv::ORB> learner = cv::ORB::create(view.features, 1.2f, settings.referenceLevels);
      std::vector<cv::KeyPoint> keypoints;
      cv::Mat d;
      learner->detectAndCompute(seen, mask, keypoints, d);
      if (keypoints.empty()) continue;
      std::vector<cv::Point2f> at, back;
      for (const auto& k : keypoints) at.push_back(k.pt);
      cv::perspectiveTransform(at, back, h.inv());
      learned.points.insert(learned.points.end(), back.begin(), back.end());
      descriptors.push_back(d);
    }
    if (!descriptors.empty()) cv::vconcat(descriptors, learned.descriptors);
    if (learned.points.size() < static_cast<std::size_t>(settings.minInliers) * 4) {
      throw ArError("the reference picture \"" + reference.name + "\" has too little texture to be tracked");
    }
    learned.matcher = std::make_unique<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(6, 14, 1),
                                                              cv::makePtr<cv::flann::SearchParams>(32));
    learned.matcher->add(learned.descriptors);
    learned.matcher->train();
    references.push_back(std::move(learned));
  }

  // Matches of the keypoints seen (in the frame, or in a close-up `scale` times as
  // large whose corner is at `offset`) against the reference; the homography from
  // the reference into the frame, or empty.
  cv::Mat Fit(const Learned& reference, const std::vector<cv::KeyPoint>& seen, const cv::Mat& described, float scale,
              cv::Point2f offset, Detection& d) {
    d.matches = d.inliers = 0;
    if (described.empty()) {
      return {};
    }
    knn.clear();  // knnMatch adds to what it is given
    reference.matcher->knnMatch(described, knn, 2);
    from.clear();
    to.clear();
    for (const auto& pair : knn) {
      if (pair.size() == 2 && pair[0].distance < settings.ratio * pair[1].distance) {
        from.push_back(reference.points[pair[0].trainIdx]);
        to.push_back(seen[pair[0].queryIdx].pt / scale + offset);
      }
    }
    d.matches = static_cast<int>(from.size());
    if (d.matches < settings.minInliers) {
      return {};
    }
    const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, settings.ransacPixels / scale, mask, settings.ransacIterations, 0.995);
    if (h.empty()) {
      return {};
    }
    d.inliers = cv::countNonZero(mask);
    if (d.inliers < settings.minInliers || d.inliers < settings.minInlierShare * d.matches) {
      return {};
    }
    return h;
  }

  bool Corners(const Learned& reference, const cv::Mat& h, int width, int height, Detection& d) const {
    const float w = static_cast<float>(reference.size.width), hgt = static_cast<float>(reference.size.height);
    const std::vector<cv::Point2f> corners = {{0, 0}, {w, 0}, {w, hgt}, {0, hgt}};
    std::vector<cv::Point2f> seen;
    cv::perspectiveTransform(corners, seen, h);
    for (int i = 0; i < 4; ++i) {
      d.corners[i] = {seen[i].x, seen[i].y};
    }
    return PlausibleQuad(d.corners, width, height, settings.limits);
  }

  Detection Find(const Learned& reference, int width, int height) {
    Detection d;
    const cv::Mat h = Fit(reference, keypoints, descriptors, 1.0f, {0, 0}, d);
    if (h.empty() || !Corners(reference, h, width, height, d)) {
      return d;
    }
    d.found = true;
    float minX = d.corners[0].x, maxX = minX, minY = d.corners[0].y, maxY = minY;
    for (const auto& c : d.corners) {
      minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    const float extent = std::max(maxX - minX, maxY - minY);
    if (extent >= settings.closeUpBelow) {
      return d;
    }
    // The close-up: its place with a margin, enlarged to the size the picture is sharp at.
    const float margin = extent * 0.12f;
    const cv::Rect place = cv::Rect(cv::Point(static_cast<int>(minX - margin), static_cast<int>(minY - margin)),
                                    cv::Point(static_cast<int>(maxX + margin) + 1, static_cast<int>(maxY + margin) + 1)) &
                           cv::Rect(0, 0, width, height);
    if (place.width < 8 || place.height < 8) {
      return d;
    }
    const float scale = std::min(3.0f, settings.closeUpBelow / std::max(extent, 1.0f));
    cv::resize(gray(place), closeUp, cv::Size(), scale, scale, cv::INTER_LINEAR);
    closeUpOrb->detectAndCompute(closeUp, cv::noArray(), closeKeypoints, closeDescriptors);
    Detection fine = d;
    const cv::Mat refined = Fit(reference, closeKeypoints, closeDescriptors, scale,
                                cv::Point2f(static_cast<float>(place.x), static_cast<float>(place.y)), fine);
    if (!refined.empty() && Corners(reference, refined, width, height, fine)) {
      fine.found = true;
      return fine;
    }
    return d;
  }
};

ImageDetector::ImageDetector(const std::vector<ReferenceImage>& references) : ImageDetector(references, Settings{}) {}

ImageDetector::ImageDetector(const std::vector<ReferenceImage>& references, Settings settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  // The frame's pyramid begins above its own size (ORB's first level), so that the
  // features of a small picture are found as well as those of a large one.
  impl_->orb = cv::ORB::create(settings.frameFeatures, 1.2f, 8 + settings.enlargedLevels, 31, settings.enlargedLevels, 2,
                               cv::ORB::HARRIS_SCORE, 31, settings.fastThreshold);
  // The close-up of a blurred small picture has soft corners: a lower threshold.
  impl_->closeUpOrb = cv::ORB::create(1200, 1.2f, 4, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, settings.fastThreshold / 2);
  for (const auto& reference : references) {
    impl_->Learn(reference);
  }
  impl_->detections.resize(references.size());
}

ImageDetector::~ImageDetector() = default;

std::size_t ImageDetector::referenceCount() const { return impl_->references.size(); }

const std::vector<Detection>& ImageDetector::Detect(const CameraPicture& frame) {
  Impl& m = *impl_;
  for (auto& d : m.detections) {
    d = Detection{};
  }
  if (frame.empty()) {
    return m.detections;
  }
  cv::cvtColor(ViewOf(frame), m.gray, cv::COLOR_RGB2GRAY);
  m.orb->detectAndCompute(m.gray, cv::noArray(), m.keypoints, m.descriptors);
  if (m.descriptors.empty()) {
    return m.detections;
  }
  for (std::size_t i = 0; i < m.references.size(); ++i) {
    m.detections[i] = m.Find(m.references[i], frame.width, frame.height);
  }
  return m.detections;
}

}  // namespace engine::ar
