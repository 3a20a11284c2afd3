/*
 * Three kinds of frame source behind one interface, and a writer that goes the other way.
 * CameraDevice and FramesFromFile choose the class; the caller then calls Open before Read. Each
 * Read gets a matrix from OpenCV and passes it through ToRgb, which puts it in RGB order and
 * copies it into the caller's picture. A source reports a failure it finds by returning false with
 * its text in error_, whereas WriteClip throws ArError.
 */
#include "engine/ar/FrameSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "engine/ar/CvPicture.h"
#include "engine/ar/PictureFiles.h"

namespace engine::ar {
namespace {

// An empty matrix gives false and leaves `into` as it was; imread reports an undecodable file that
// way. Whatever has neither one nor four channels is taken as BGR. CopyInto insists on 8-bit
// channels, so a deeper matrix ends in a cv::Exception.
bool ToRgb(const cv::Mat& bgr, CameraPicture& into) {
  if (bgr.empty()) {
    return false;
  }
  cv::Mat rgb;
  if (bgr.channels() == 1) {
    cv::cvtColor(bgr, rgb, cv::COLOR_GRAY2RGB);
  } else if (bgr.channels() == 4) {
    cv::cvtColor(bgr, rgb, cv::COLOR_BGRA2RGB);
  } else {
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  }
  CopyInto(rgb, into);
  return true;
}

class Camera : public FrameSource {
 public:
  explicit Camera(std::string device) : device_(std::move(device)) {}
  bool Open() override {
    // A second Open while the camera runs changes nothing, so callers may repeat it.
    if (capture_.isOpened()) return true;
    int index = -1;
    const auto [end, ec] = std::from_chars(device_.data(), device_.data() + device_.size(), index);
    // Only a string that is a number to its last character counts as an index: "0" opens camera 0,
    // while "/dev/video0" and "2x" are opened by name.
    const bool numbered = ec == std::errc{} && end == device_.data() + device_.size();
    try {
      const bool opened =
          numbered ? capture_.open(index, cv::CAP_V4L2) : capture_.open(device_, cv::CAP_V4L2);
      if (!opened) {
        error_ = "cannot open the camera " + device_;
        return false;
      }
      // A request only: the driver may settle on another size. Read doesn't depend on it, since
      // the picture takes its width and height from the frame that arrives.
      capture_.set(cv::CAP_PROP_FRAME_WIDTH, 640);
      capture_.set(cv::CAP_PROP_FRAME_HEIGHT, 480);
    } catch (const cv::Exception& e) {
      error_ = "cannot open the camera " + device_ + ": " + e.what();
      return false;
    }
    return true;
  }
  void Close() override { capture_.release(); }
  bool Read(CameraPicture& into) override {
    try {
      if (capture_.read(frame_) && ToRgb(frame_, into)) return true;
    } catch (const cv::Exception& e) {
      error_ = e.what();
      return false;
    }
    error_ = "the camera " + device_ + " gave no picture";
    return false;
  }
  std::string description() const override { return "camera " + device_; }

 private:
  std::string device_;
  cv::VideoCapture capture_;
  cv::Mat frame_;
};

// Plays forward through one open capture. Since Close does nothing, a later Open finds the capture
// still open and Read goes on with the next frame.
class VideoFile : public FrameSource {
 public:
  explicit VideoFile(std::filesystem::path file) : file_(std::move(file)) {}
  bool Open() override {
    if (capture_.isOpened()) return true;
    std::error_code ec;
    // The error_code form makes a missing or unreachable path an ordinary false here instead of an
    // exception.
    if (!std::filesystem::is_regular_file(file_, ec)) {
      error_ = "no video file " + file_.string();
      return false;
    }
    try {
      // Named backends: asking every one (a FireWire camera's among them) for a file
      // that none can play costs time and leaves their probes' memory behind.
      if (!capture_.open(file_.string(), cv::CAP_FFMPEG) &&
          !capture_.open(file_.string(), cv::CAP_OPENCV_MJPEG)) {
        error_ = "cannot play " + file_.string() + " as a video";
        return false;
      }
      fps_ = capture_.get(cv::CAP_PROP_FPS);
      // Some files give no usable rate. Written as a negation so that NaN falls back to 30 too: 25
      // stays 25, while 0 and 1000 become 30.
      if (!(fps_ > 0.5 && fps_ < 240.0)) fps_ = 30.0;
    } catch (const cv::Exception& e) {
      error_ = "cannot play " + file_.string() + ": " + e.what();
      return false;
    }
    return true;
  }
  void Close() override {}  // keeps its place: the clip goes on where it was
  bool Read(CameraPicture& into) override {
    try {
      if (capture_.read(frame_) && ToRgb(frame_, into)) return true;
    } catch (const cv::Exception& e) {
      error_ = e.what();
      return false;
    }
    error_ = "the end of " + file_.string();
    return false;
  }
  bool Rewind() override {
    // The release must come first: Open returns at once while the capture is open, and the clip
    // would stay where it was.
    capture_.release();
    return Open();
  }
  double framesPerSecond() const override { return fps_; }
  std::string description() const override { return "video " + file_.string(); }

 private:
  std::filesystem::path file_;
  cv::VideoCapture capture_;
  cv::Mat frame_;
  double fps_ = 30.0;
};

class PictureFolder : public FrameSource {
 public:
  PictureFolder(std::filesystem::path folder, double fps) : folder_(std::move(folder)), fps_(fps) {}
  bool Open() override {
    // The folder is listed once; pictures added after a successful Open are not seen. An empty
    // list is looked for again at the next Open.
    if (!files_.empty()) return true;
    static const std::set<std::string> kinds = {".png", ".jpg", ".jpeg", ".bmp", ".ppm", ".pgm"};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      std::string ext = entry.path().extension().string();
      // Lower case lets ".JPG" match ".jpg". The character goes in as unsigned because
      // std::tolower is undefined for negative values.
      std::transform(ext.begin(), ext.end(), ext.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (entry.is_regular_file(ec) && kinds.count(ext) != 0) files_.push_back(entry.path());
    }
    // A directory is listed in no particular order. This sorts by text, not by number: "10.png"
    // comes before "2.png", so numbered frames need leading zeros.
    std::sort(files_.begin(), files_.end());
    if (files_.empty()) {
      error_ = "no pictures (PNG, JPEG, BMP) in " + folder_.string();
      return false;
    }
    return true;
  }
  void Close() override {}
  bool Read(CameraPicture& into) override {
    if (next_ >= files_.size()) {
      error_ = "the end of " + folder_.string();
      return false;
    }
    // The index moves on before decoding, so after an unreadable file the next Read goes to the
    // following picture instead of failing on the same one again.
    const std::filesystem::path& file = files_[next_++];
    if (!ToRgb(cv::imread(file.string(), cv::IMREAD_COLOR), into)) {
      error_ = "cannot read " + file.string() + " as a picture";
      return false;
    }
    return true;
  }
  bool Rewind() override {
    next_ = 0;
    // False before a successful Open, when there is no list to go back to.
    return !files_.empty();
  }
  double framesPerSecond() const override { return fps_; }
  std::string description() const override { return "pictures in " + folder_.string(); }

 private:
  std::filesystem::path folder_;
  double fps_;
  std::vector<std::filesystem::path> files_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<FrameSource> CameraDevice(std::string device) {
  return std::make_unique<Camera>(std::move(device));
}

std::unique_ptr<FrameSource> FramesFromFile(std::filesystem::path path, double folderFps) {
  std::error_code ec;
  // Whatever is not a directory, a missing path included, becomes a VideoFile, whose Open then
  // reports the problem. The folder's rate is held to 1 to 120: 0 becomes 1, and 500 becomes 120.
  if (std::filesystem::is_directory(path, ec)) {
    return std::make_unique<PictureFolder>(std::move(path), std::clamp(folderFps, 1.0, 120.0));
  }
  return std::make_unique<VideoFile>(std::move(path));
}

void WriteClip(const std::filesystem::path& file, const std::vector<CameraPicture>& frames, double fps) {
  if (frames.empty() || frames.front().empty()) {
    throw ArError("no frames to write to " + file.string());
  }
  // The first frame sets the size for the whole clip. Later frames are compared with it one by one
  // while writing, so those before an odd one have already gone to the writer when the exception
  // is thrown.
  const cv::Size size(frames.front().width, frames.front().height);
  cv::VideoWriter writer;
  try {
    writer.open(file.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size);
  } catch (const cv::Exception& e) {
    throw ArError("cannot write " + file.string() + ": " + e.what());
  }
  if (!writer.isOpened()) {
    throw ArError("cannot write " + file.string());
  }
  cv::Mat bgr;
  for (const auto& frame : frames) {
    if (frame.width != size.width || frame.height != size.height) {
      throw ArError("the frames of " + file.string() + " differ in size");
    }
    // OpenCV's writer expects BGR, the reverse of a CameraPicture's order.
    cv::cvtColor(ViewOf(frame), bgr, cv::COLOR_RGB2BGR);
    writer.write(bgr);
  }
}

}  // namespace engine::ar
