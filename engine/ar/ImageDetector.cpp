/*
 * Learns each reference picture as ORB features with a matcher and an aligner, then looks for it
 * in frames. Take stores the frame in grey and has to come before Search or Follow. Search
 * extracts the frame's features once and sends each wanted reference through Find: a coarse
 * homography from Fit, a check of its corners, then Align at full size. Follow skips the features
 * and hands Align a guess made from expected corners. The frame, its smaller copy and the work
 * buffers live in Impl and are overwritten from call to call.
 */
#include "engine/ar/ImageDetector.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/CvPicture.h"
#include "engine/ar/PictureFiles.h"
#include "engine/ar/PlanarAligner.h"

namespace engine::ar {
namespace {

// Row i of `descriptors` belongs to points[i]. Fit relies on this when it uses a match's trainIdx
// as an index into `points`.
struct Learned {
  std::vector<cv::Point2f> points;  // in the reference picture
  cv::Mat descriptors;
  cv::Size size;
  std::unique_ptr<cv::FlannBasedMatcher> matcher;
  std::unique_ptr<PlanarAligner> aligner;
};

// The picture as a camera sees it tilted `tilt` degrees about an axis at `axis`
// degrees in its plane: the homography from the picture into a canvas that holds it.
cv::Mat TiltedView(cv::Size size, double tilt, double axis, cv::Size& canvas) {
  // Rodrigues takes a vector whose direction is the axis and whose length is the angle in radians;
  // this axis lies in the picture's plane.
  const double t = tilt * CV_PI / 180.0, a = axis * CV_PI / 180.0;
  cv::Matx33d r;
  cv::Rodrigues(cv::Vec3d(std::cos(a), std::sin(a), 0.0) * t, r);
  const double w = size.width, h = size.height, s = std::max(w, h);
  const cv::Point2f from[4] = {{0, 0},
                               {static_cast<float>(w), 0},
                               {static_cast<float>(w), static_cast<float>(h)},
                               {0, static_cast<float>(h)}};
  cv::Point2f to[4];
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (int i = 0; i < 4; ++i) {
    // The picture is centred, its longer side scaled to 1, and set 1.8 away. No corner is more
    // than about 0.71 from the centre, so the depth stays positive at any tilt. Multiplying by s *
    // 1.8 restores the scale: untilted, the top left corner of a 400 x 300 picture becomes (-0.5,
    // -0.375, 1.8) and lands at (-200, -150).
    const cv::Vec3d p =
        r * cv::Vec3d((from[i].x - w / 2) / s, (from[i].y - h / 2) / s, 0.0) + cv::Vec3d(0, 0, 1.8);
    to[i] = {static_cast<float>(p[0] / p[2] * s * 1.8), static_cast<float>(p[1] / p[2] * s * 1.8)};
    minX = std::min(minX, to[i].x), minY = std::min(minY, to[i].y), maxX = std::max(maxX, to[i].x),
    maxY = std::max(maxY, to[i].y);
  }
  // Moves the view so that its smallest x and y are 0; otherwise the part at negative coordinates
  // would fall outside the canvas.
  for (auto& p : to) p -= cv::Point2f(minX, minY);
  canvas = cv::Size(static_cast<int>(std::ceil(maxX - minX)), static_cast<int>(std::ceil(maxY - minY)));
  return cv::getPerspectiveTransform(from, to);
}

// Same order as Detection::corners. Follow pairs the two lists corner by corner, so a change of
// order here would turn or mirror its guess.
std::vector<cv::Point2f> CornersOf(cv::Size size) {
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

}  // namespace

struct ImageDetector::Impl {
  Settings settings;
  cv::Ptr<cv::ORB> passes[kPasses];
  std::vector<Learned> references;
  std::vector<Detection> detections;
  // The frame taken, at full size and as searched; kept from frame to frame so that
  // their buffers are reused.
  cv::Mat gray;
  cv::Mat searched;
  // Belongs to `searched` and is set along with it in Search; Fit needs it to get back to
  // full-size pixels.
  float searchScale = 1.0f;  // searched over full size
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  std::vector<std::vector<cv::DMatch>> knn;
  std::vector<cv::Point2f> from;
  std::vector<cv::Point2f> to;
  std::vector<unsigned char> mask;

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
    // By default this asks for up to 2500 features facing the camera and 1250 from each of the
    // four tilted views, 7500 in all.
    std::vector<View> views = {{0, 0, settings.referenceFeatures}};
    for (const double axis : {0.0, 45.0, 90.0, 135.0})
      views.push_back({settings.tiltedViews, axis, settings.referenceFeatures / 2});
    std::vector<cv::Mat> descriptors;
    for (const View& view : views) {
      cv::Size canvas = gray.size();
      const cv::Mat h =
          view.tilt == 0 ? cv::Mat::eye(3, 3, CV_64F) : TiltedView(gray.size(), view.tilt, view.axis, canvas);
      cv::Mat seen, mask;
      cv::warpPerspective(gray, seen, h, canvas, cv::INTER_AREA);
      // A white picture warped the same way marks where the view has content. Eroding it keeps
      // features off the edge between picture and black filling, an edge that exists only in this
      // canvas.
      cv::warpPerspective(cv::Mat(gray.size(), CV_8U, cv::Scalar(255)), mask, h, canvas, cv::INTER_NEAREST);
      cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 2);
      cv::Ptr<cv::ORB> learner = cv::ORB::create(view.features, 1.2f, settings.referenceLevels);
      std::vector<cv::KeyPoint> keypoints;
      cv::Mat d;
      learner->detectAndCompute(seen, mask, keypoints, d);
      // A view without features is left out of both lists, which keeps points and descriptor rows
      // in step.
      if (keypoints.empty()) continue;
      std::vector<cv::Point2f> at, back;
      for (const auto& k : keypoints) at.push_back(k.pt);
      cv::perspectiveTransform(at, back, h.inv());
      learned.points.insert(learned.points.end(), back.begin(), back.end());
      descriptors.push_back(d);
    }
    // Stacked in the order in which the points were appended, so that rows and points share their
    // index.
    if (!descriptors.empty()) cv::vconcat(descriptors, learned.descriptors);
    // With the default minInliers of 15, fewer than 60 points over all views refuse the picture.
    if (learned.points.size() < static_cast<std::size_t>(settings.minInliers) * 4) {
      throw ArError("the reference picture \"" + reference.name + "\" has too little texture to be tracked");
    }
    // Many tables of short keys, each looked up once (no probing of nearby buckets):
    // a tenth of the cost of probing for about the same matches.
    learned.matcher = std::make_unique<cv::FlannBasedMatcher>(
        cv::makePtr<cv::flann::LshIndexParams>(12, 14, 0), cv::makePtr<cv::flann::SearchParams>(32));
    learned.matcher->add(learned.descriptors);
    learned.matcher->train();
    learned.aligner = std::make_unique<PlanarAligner>(gray, PlanarAligner::Settings{});
    references.push_back(std::move(learned));
  }

  // The coarse homography from the reference into the full-size frame from this pass's
  // matches, or empty.
  cv::Mat Fit(const Learned& reference, Detection& d) {
    d.matches = d.inliers = 0;
    knn.clear();  // knnMatch adds to what it is given
    // The frame's descriptors are the query and the reference's the trained set: queryIdx counts
    // in `keypoints`, trainIdx in reference.points.
    reference.matcher->knnMatch(descriptors, knn, 2);
    from.clear();
    to.clear();
    for (const auto& pair : knn) {
      // At a ratio of 0.8, distances 30 and 50 pass (30 < 40), while 45 and 50 are too alike to
      // decide. Hashing can also return fewer than two neighbours; with nothing to compare
      // against, such a match is dropped.
      if (pair.size() == 2 && pair[0].distance < settings.ratio * pair[1].distance) {
        from.push_back(reference.points[pair[0].trainIdx]);
        to.push_back(keypoints[pair[0].queryIdx].pt);
      }
    }
    d.matches = static_cast<int>(from.size());
    if (d.matches < settings.minInliers) {
      return {};
    }
    cv::Mat h = cv::findHomography(from, to, cv::USAC_MAGSAC, settings.ransacPixels, mask,
                                   settings.ransacIterations, 0.995);
    if (h.empty()) {
      return {};
    }
    d.inliers = cv::countNonZero(mask);
    // Both limits must hold. By default 100 matches need 25 inliers, the share deciding, while 20
    // matches need 15, the fixed minimum deciding.
    if (d.inliers < settings.minInliers || d.inliers < settings.minInlierShare * d.matches) {
      return {};
    }
    // From the searched frame's pixels to the full frame's (their centres meeting).
    const double up = 1.0 / searchScale, t = (up - 1.0) / 2.0;
    // Example: at a searchScale of 0.5, `up` is 2 and `t` is 0.5, so searched pixel 0 maps to 0.5,
    // midway between full-size pixels 0 and 1.
    return cv::Mat(cv::Matx33d(up, 0, t, 0, up, t, 0, 0, 1)) * h;
  }

  // The corners are written to `d` even when they are refused, so they mean something only once
  // `found` is set.
  bool Plausible(const std::vector<cv::Point2f>& seen, Detection& d) const {
    for (int i = 0; i < 4; ++i) {
      d.corners[i] = {seen[i].x, seen[i].y};
    }
    return PlausibleQuad(d.corners, gray.cols, gray.rows, settings.limits);
  }

  // Made exact at full size and confirmed; `d` found or not.
  void Align(Learned& reference, const cv::Matx33d& guess, Detection& d) {
    // The correlation is kept for a failed alignment too, so callers can see how near it came.
    const PlanarAligner::Result aligned = reference.aligner->Align(gray, guess, settings.alignPasses);
    d.correlation = static_cast<float>(aligned.correlation);
    if (!aligned.found) {
      return;
    }
    std::vector<cv::Point2f> seen;
    cv::perspectiveTransform(CornersOf(reference.size), seen, aligned.homography);
    // The corners now come from the refined homography, replacing the coarse or expected ones, and
    // are checked again. This is where a detection becomes found, for searching and following
    // alike.
    d.found = Plausible(seen, d);
  }

  Detection Find(Learned& reference) {
    Detection d;
    const cv::Mat h = Fit(reference, d);
    if (h.empty()) {
      return d;
    }
    std::vector<cv::Point2f> seen;
    cv::perspectiveTransform(CornersOf(reference.size), seen, h);
    // Senseless coarse corners end the attempt before the aligner is run on them.
    if (!Plausible(seen, d)) {
      return d;
    }
    Align(reference, cv::Matx33d(h), d);
    return d;
  }
};

ImageDetector::ImageDetector(const std::vector<ReferenceImage>& references)
    : ImageDetector(references, Settings{}) {}

ImageDetector::ImageDetector(const std::vector<ReferenceImage>& references, Settings settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  impl_->passes[0] = cv::ORB::create(settings.nearFeatures, 1.2f, settings.nearLevels, 31, 0, 2,
                                     cv::ORB::HARRIS_SCORE, 31, settings.fastThreshold);
  // Two levels above the frame's size (ORB's first level is the frame's): a picture a
  // fifth of the frame has features enough only enlarged.
  impl_->passes[1] = cv::ORB::create(settings.farFeatures, 1.2f, 2, 31, 2, 2, cv::ORB::HARRIS_SCORE, 31,
                                     settings.fastThreshold);
  // Learn throws for an empty or too plain picture, so one bad reference makes the whole
  // construction fail. The order is kept, as callers address references by index.
  for (const auto& reference : references) {
    impl_->Learn(reference);
  }
  impl_->detections.resize(references.size());
}

ImageDetector::~ImageDetector() = default;

std::size_t ImageDetector::referenceCount() const { return impl_->references.size(); }

void ImageDetector::Take(const CameraPicture& frame) {
  Impl& m = *impl_;
  if (frame.empty()) {
    // An empty frame must clear the old one; otherwise Search and Follow would go on finding
    // pictures in the frame before.
    m.gray.release();
    m.searched.release();
    return;
  }
  cv::cvtColor(ViewOf(frame), m.gray, cv::COLOR_RGB2GRAY);
  m.searched.release();  // made when a search needs it
}

const std::vector<Detection>& ImageDetector::Search(int pass, const std::vector<bool>& wanted) {
  Impl& m = *impl_;
  // Cleared before any early return, so no result of an earlier call can pass for this one's.
  for (auto& d : m.detections) {
    d = Detection{};
  }
  // An empty list wants every reference; in a shorter list, the references beyond its end are not
  // wanted.
  const auto want = [&](std::size_t i) { return wanted.empty() || (i < wanted.size() && wanted[i]); };
  bool any = false;
  for (std::size_t i = 0; i < m.references.size(); ++i) any = any || want(i);
  if (m.gray.empty() || !any || pass < 0 || pass >= kPasses) {
    return m.detections;
  }
  // Made once per frame: a second pass on the same frame reuses it. A frame 1080 high is scaled by
  // 480 / 1080, about 0.44, at the default searchHeight. A frame that is low enough is shared with
  // `gray`, not copied.
  if (m.searched.empty()) {
    if (m.gray.rows > m.settings.searchHeight && m.settings.searchHeight > 0) {
      m.searchScale = static_cast<float>(m.settings.searchHeight) / m.gray.rows;
      cv::resize(m.gray, m.searched, cv::Size(), m.searchScale, m.searchScale, cv::INTER_AREA);
    } else {
      m.searchScale = 1.0f;
      m.searched = m.gray;
    }
  }
  m.passes[pass]->detectAndCompute(m.searched, cv::noArray(), m.keypoints, m.descriptors);
  // Fewer features than minInliers could never give enough inliers, so matching is spared.
  if (m.descriptors.rows < m.settings.minInliers) {
    return m.detections;
  }
  for (std::size_t i = 0; i < m.references.size(); ++i) {
    if (want(i)) {
      m.detections[i] = m.Find(m.references[i]);
    }
  }
  return m.detections;
}

// Needs only Take, not Search, because Align works on the full-size grey frame. `matches` and
// `inliers` stay 0 in the result.
Detection ImageDetector::Follow(std::size_t reference, const std::array<Vector2, 4>& expected) {
  Impl& m = *impl_;
  Detection d;
  if (m.gray.empty() || reference >= m.references.size()) {
    return d;
  }
  Learned& learned = m.references[reference];
  std::vector<cv::Point2f> at;
  for (const Vector2& c : expected) at.emplace_back(c.x, c.y);
  const cv::Mat guess = cv::getPerspectiveTransform(CornersOf(learned.size), at);
  m.Align(learned, cv::Matx33d(guess), d);
  return d;
}

const std::vector<Detection>& ImageDetector::Detect(const CameraPicture& frame) {
  Impl& m = *impl_;
  Take(frame);
  std::vector<Detection> found(m.references.size());
  std::vector<bool> wanted(m.references.size(), true);
  for (int pass = 0; pass < kPasses; ++pass) {
    // `now` refers to m.detections, which the next Search clears; results therefore gather in
    // `found`.
    const std::vector<Detection>& now = Search(pass, wanted);
    for (std::size_t i = 0; i < now.size(); ++i) {
      // Pass 0 is recorded even when it fails, so its counts are reported if pass 1 finds nothing
      // either. A reference found in pass 0 is not searched for again.
      if (wanted[i] && (now[i].found || pass == 0)) {
        found[i] = now[i];
        wanted[i] = !now[i].found;
      }
    }
  }
  // Put back into the member because the returned reference has to outlive this call.
  m.detections = std::move(found);
  return m.detections;
}

}  // namespace engine::ar
