/*
 * Draws test frames from seeded random numbers, with the exact corners of the picture placed in
 * them. Render paints the clutter first, projects the reference through a simple camera, scales
 * and shifts the projected corners into the frame, and warps the picture over the clutter.
 * Lighting, blur and noise follow in that order, each working on the result of the one before. The
 * noise has a generator of its own, so it can change while the scene stays still.
 */
#include "engine/ar/SyntheticView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/CvPicture.h"

namespace engine::ar {
namespace {

constexpr double kDeg = CV_PI / 180.0;

cv::Scalar RandomColour(cv::RNG& rng, bool grey) {
  if (grey) {
    return cv::Scalar::all(rng.uniform(40, 230));
  }
  return cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
}

// A room's clutter: a soft gradient, then shapes, lines, strings and speckled patches.
cv::Mat Clutter(int width, int height, std::uint32_t seed, bool grey) {
  // All shapes draw from this one generator, so adding, removing or moving a draw changes the
  // clutter that follows it.
  cv::RNG rng(seed * 2654435761u + 17u);
  cv::Mat image(height, width, CV_8UC3);
  const cv::Scalar a = RandomColour(rng, grey), b = RandomColour(rng, grey);
  for (int y = 0; y < height; ++y) {
    const double t = static_cast<double>(y) / std::max(1, height - 1);
    image.row(y).setTo(a * (1.0 - t) + b * t);
  }
  const int scale = std::max(width, height);
  const int shapes = 40 + rng.uniform(0, 40);
  for (int i = 0; i < shapes; ++i) {
    const cv::Point p(rng.uniform(0, width), rng.uniform(0, height));
    // Sizes follow the longer side: at 640 pixels r runs from 3 to 76, and the floor of 2 keeps
    // shapes visible in tiny frames.
    const int r = std::max(2, static_cast<int>(rng.uniform(0.005, 0.12) * scale));
    const cv::Scalar c = RandomColour(rng, grey);
    switch (rng.uniform(0, 5)) {
      case 0:
        cv::rectangle(image, p, p + cv::Point(r, rng.uniform(2, r * 2 + 3)), c, cv::FILLED);
        break;
      case 1:
        cv::circle(image, p, r, c, rng.uniform(0, 2) == 0 ? cv::FILLED : rng.uniform(1, 6), cv::LINE_AA);
        break;
      case 2:
        cv::line(image, p, {rng.uniform(0, width), rng.uniform(0, height)}, c, rng.uniform(1, 8),
                 cv::LINE_AA);
        break;
      case 3: {
        std::string word;
        for (int k = rng.uniform(3, 10); k > 0; --k)
          word.push_back(static_cast<char>('A' + rng.uniform(0, 26)));
        cv::putText(image, word, p, rng.uniform(0, 8), rng.uniform(0.4, 2.5), c, rng.uniform(1, 4),
                    cv::LINE_AA);
        break;
      }
      default: {
        cv::Mat patch(r + 4, r + 4, CV_8UC3);
        rng.fill(patch, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
        if (grey) {
          cv::Mat one;
          cv::cvtColor(patch, one, cv::COLOR_RGB2GRAY);
          cv::cvtColor(one, patch, cv::COLOR_GRAY2RGB);
        }
        cv::GaussianBlur(patch, patch, cv::Size(0, 0), rng.uniform(0.5, 3.0));
        // p lies inside the image, so a patch can only stick out to the right or below; cutting
        // its width and height is enough, and the overlap is never empty.
        const cv::Rect into = cv::Rect(p, patch.size()) & cv::Rect(0, 0, width, height);
        patch(cv::Rect(0, 0, into.width, into.height)).copyTo(image(into));
        break;
      }
    }
  }
  return image;
}

}  // namespace

SyntheticView::SyntheticView(CameraPicture reference) : reference_(std::move(reference)) {}

// Matches Render's backdrop for the same size and seed when the spec's grey is off.
CameraPicture SyntheticView::Background(int width, int height, std::uint32_t seed) const {
  return PictureOf(Clutter(width, height, seed, false));
}

SyntheticFrame SyntheticView::Render(const ViewSpec& spec) const {
  SyntheticFrame out;
  cv::Mat frame = Clutter(spec.width, spec.height, spec.seed, spec.grey);
  if (spec.withImage && !reference_.empty()) {
    // The picture as a flat square in front of a pinhole camera: turned in its plane,
    // tilted about an axis in its plane, seen from a distance of 1.6 sides.
    const double aspect = static_cast<double>(reference_.height) / reference_.width;
    const cv::Point3d model[4] = {
        {-0.5, -0.5 * aspect, 0}, {0.5, -0.5 * aspect, 0}, {0.5, 0.5 * aspect, 0}, {-0.5, 0.5 * aspect, 0}};
    const double roll = spec.roll * kDeg, axis = spec.tiltAxis * kDeg, tilt = spec.tilt * kDeg;
    const cv::Vec3d axisDir(std::cos(axis), std::sin(axis), 0.0);
    cv::Matx33d tiltR;
    cv::Rodrigues(axisDir * tilt, tiltR);
    const cv::Matx33d rollR(std::cos(roll), -std::sin(roll), 0, std::sin(roll), std::cos(roll), 0, 0, 0, 1);
    // The roll is applied first, so the tilt axis keeps its direction in the frame and does not
    // turn with the picture.
    const cv::Matx33d r = tiltR * rollR;
    std::vector<cv::Point2f> quad(4);
    for (int i = 0; i < 4; ++i) {
      // Lengths are in picture widths. A square picture reaches about 0.71 from its centre, so at
      // 1.6 it stays in front of the camera at any tilt.
      const cv::Vec3d p = r * cv::Vec3d(model[i].x, model[i].y, model[i].z) + cv::Vec3d(0, 0, 1.6);
      quad[i] = cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    // Sized and placed: its larger extent is `size` of the shorter side, inside the frame.
    cv::Point2f low = quad[0], high = quad[0];
    for (const auto& q : quad) {
      low = {std::min(low.x, q.x), std::min(low.y, q.y)};
      high = {std::max(high.x, q.x), std::max(high.y, q.y)};
    }
    const cv::Rect2f box(low, high);
    // A size of 0.5 in a 640 x 480 frame makes the larger extent 240 pixels.
    const double extent = std::clamp<double>(spec.size, 0.02, 1.0) * std::min(spec.width, spec.height);
    const double k = extent / std::max(box.width, box.height);
    const double w = box.width * k, h = box.height * k;
    // Keeps the whole box in the frame: 240 pixels wide with centre.x at 0, it is moved to cx =
    // 120. The inner max keeps the upper bound from falling below the lower, which clamp requires.
    const double cx =
        std::clamp<double>(spec.centre.x * spec.width, w / 2, std::max(w / 2, spec.width - w / 2));
    const double cy =
        std::clamp<double>(spec.centre.y * spec.height, h / 2, std::max(h / 2, spec.height - h / 2));
    const cv::Point2f boxCentre(box.x + box.width / 2, box.y + box.height / 2);
    // One factor for both axes, plus a shift, keeps the perspective shape; these placed corners
    // are also the ones reported.
    for (int i = 0; i < 4; ++i) {
      quad[i] = cv::Point2f(static_cast<float>(cx + (quad[i].x - boxCentre.x) * k),
                            static_cast<float>(cy + (quad[i].y - boxCentre.y) * k));
      out.corners[i] = {quad[i].x, quad[i].y};
    }
    out.extent = static_cast<float>(extent);
    const std::vector<cv::Point2f> from = {
        {0, 0},
        {static_cast<float>(reference_.width), 0},
        {static_cast<float>(reference_.width), static_cast<float>(reference_.height)},
        {0, static_cast<float>(reference_.height)}};
    const cv::Mat h33 = cv::getPerspectiveTransform(from, quad);
    // The transparent border leaves the clutter untouched wherever the picture does not reach.
    cv::warpPerspective(ViewOf(reference_), frame, h33, frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
  }
  // Lighting, then the lens, then the sensor.
  if (spec.gain != 1.0f || spec.bias != 0.0f || spec.shade != 0.0f) {
    // Worked in floats so that nothing clips between steps: 200 at gain 1.5 is 300, and a shade of
    // -60 brings it to 240, where bytes would have stopped at 255 and given 195.
    cv::Mat f;
    frame.convertTo(f, CV_32FC3, spec.gain, spec.bias);
    if (spec.shade != 0.0f) {
      cv::Mat ramp(1, spec.width, CV_32FC1);
      // A shade of 30 runs from -30 at the left edge to +30 at the right.
      for (int x = 0; x < spec.width; ++x)
        ramp.at<float>(0, x) = spec.shade * (2.0f * x / std::max(1, spec.width - 1) - 1.0f);
      cv::Mat ramp3;
      cv::merge(std::vector<cv::Mat>{ramp, ramp, ramp}, ramp3);
      for (int y = 0; y < spec.height; ++y) f.row(y) += ramp3;
    }
    f.convertTo(frame, CV_8UC3);
  }
  // Blurred before the noise is added, so the grain stays sharp from pixel to pixel.
  if (spec.blur > 0.0f) {
    cv::GaussianBlur(frame, frame, cv::Size(0, 0), spec.blur);
  }
  if (spec.noise > 0.0f) {
    // Signed 16-bit values hold negative noise and sums above 255; the conversion back clips them,
    // so 250 + 10 becomes 255.
    cv::Mat noise(frame.size(), CV_16SC3);
    // With its own noiseSeed, each frame of a still view gets fresh grain over the same clutter.
    cv::RNG rng((spec.noiseSeed != 0 ? spec.noiseSeed : spec.seed) * 40503u + 7u);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(spec.noise));
    cv::Mat wide;
    frame.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(frame, CV_8UC3);
  }
  out.picture = PictureOf(frame);
  return out;
}

}  // namespace engine::ar
