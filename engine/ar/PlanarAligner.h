#pragma once
// Corners to a fraction of a pixel for a flat picture whose place in a frame is
// roughly known (from the feature matches of a search, or from the last frame while
// following). The frame is warped into the picture's own square by the guess, at
// about the size the picture has in the frame, and the picture's corner points are
// followed into that warped view by pyramidal optical flow (Lucas-Kanade); a
// homography fitted to where they went corrects the guess. The points are always the
// reference's own, never the last frame's, so the corners do not wander from frame to
// frame. A final look at a small copy checks that the picture is really there (the
// correlation of the warped view with the reference).
// Inside engine/ar only (OpenCV types).

#include <vector>

#include <opencv2/core.hpp>

namespace engine::ar {

class PlanarAligner {
 public:
  struct Settings {
    int points = 100;     // corner points followed, at most, per size of the reference
    int window = 21;      // the optical flow's window, pixels of the warped view
    int flowLevels = 3;   // its pyramid above the warped view
    int largest = 320;    // the warped view's side at most (a large picture is worked on smaller)
    float pixels = 1.5f;  // a point farther than this from the fit (warped view's pixels) is left out
    int minInliers = 12;
    float minInlierShare = 0.5f;   // of the points that could be followed
    float minCorrelation = 0.55f;  // of the warped view with the reference, in the final check
    float enough = 0.5f;           // frame pixels: a pass that moved no corner farther ends the passes
  };

  struct Result {
    bool found = false;
    cv::Matx33d homography = cv::Matx33d::eye();  // reference pixels to frame pixels
    int points = 0;                               // points inside the frame
    int inliers = 0;                              // of those, the ones that agree with the fit
    double correlation = 0.0;
  };

  PlanarAligner(const cv::Mat& referenceGray, Settings settings);

  // `guess`: reference pixels to frame pixels. Up to `passes` corrections, each from
  // the last one's result (a guess some pixels off needs two for the last tenth of a
  // pixel; a good one, one).
  Result Align(const cv::Mat& frameGray, const cv::Matx33d& guess, int passes);

 private:
  struct Level {
    cv::Vec2d scale{1.0, 1.0};  // of the reference, across and down
    cv::Mat gray;
    std::vector<cv::Mat> pyramid;  // the optical flow's, built once
    std::vector<cv::Point2f> points;
  };
  const Level& LevelFor(double extent) const;
  bool Correct(const cv::Mat& frameGray, const Level& level, Result& result);
  double Correlation(const cv::Mat& frameGray, const cv::Matx33d& homography);

  Settings settings_;
  cv::Size size_;
  std::vector<Level> levels_;  // the reference at sizes falling by 1.25 each
  // Kept from call to call so that their buffers are reused.
  cv::Mat warped_;
  cv::Mat valid_;
  cv::Mat ones_;
  std::vector<cv::Point2f> at_, from_, to_, kept_, went_;
  std::vector<unsigned char> status_, inliers_;
  std::vector<float> error_;
};

}  // namespace engine::ar
