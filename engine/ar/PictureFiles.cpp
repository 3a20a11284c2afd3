/*
 * Moves camera pictures in and out of image files through OpenCV, swapping between the blue-first
 * order of its file functions and the engine's red-first order.
 */
#include "engine/ar/PictureFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/CvPicture.h"

namespace engine::ar {

CameraPicture LoadPicture(const std::filesystem::path& file) {
  cv::Mat bgr;
  try {
    bgr = cv::imread(file.string(), cv::IMREAD_COLOR);
  } catch (const cv::Exception& e) {
    throw ArError("cannot read " + file.string() + ": " + e.what());
  }
  // A missing or undecodable file comes back from imread as an empty matrix, not as an exception,
  // so both are checked.
  if (bgr.empty()) {
    throw ArError("cannot read " + file.string() + " as an image");
  }
  cv::Mat rgb;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  return PictureOf(rgb);
}

void SavePicture(const CameraPicture& picture, const std::filesystem::path& file) {
  if (picture.empty()) {
    throw ArError("no picture to write to " + file.string());
  }
  // An error in making the folder is dropped here, because the write below then fails and reports
  // the file.
  std::error_code ignored;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ignored);
  }
  cv::Mat bgr;
  cv::cvtColor(ViewOf(picture), bgr, cv::COLOR_RGB2BGR);
  bool written = false;
  try {
    written = cv::imwrite(file.string(), bgr);
  } catch (const cv::Exception& e) {
    throw ArError("cannot write " + file.string() + ": " + e.what());
  }
  if (!written) {
    throw ArError("cannot write " + file.string());
  }
}

}  // namespace engine::ar
