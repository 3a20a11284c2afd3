#pragma once
// Between camera pictures (RGB) and OpenCV matrices, inside engine/ar only.

#include <opencv2/core.hpp>

#include "engine/CameraPicture.h"

namespace engine::ar {

// A view of the picture's pixels as a 3-channel matrix in RGB order (no copy).
inline cv::Mat ViewOf(const CameraPicture& picture) {
  return cv::Mat(picture.height, picture.width, CV_8UC3, const_cast<std::uint8_t*>(picture.rgb.data()));
}

// Copies an RGB matrix into a picture.
inline void CopyInto(const cv::Mat& rgb, CameraPicture& picture) {
  CV_Assert(rgb.type() == CV_8UC3);
  picture.width = rgb.cols;
  picture.height = rgb.rows;
  picture.rgb.resize(static_cast<std::size_t>(rgb.cols) * rgb.rows * 3);
  cv::Mat into(rgb.rows, rgb.cols, CV_8UC3, picture.rgb.data());
  rgb.copyTo(into);
}

inline CameraPicture PictureOf(const cv::Mat& rgb) {
  CameraPicture picture;
  CopyInto(rgb, picture);
  return picture;
}

}  // namespace engine::ar
