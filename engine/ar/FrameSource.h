#pragma once
// Where camera frames come from: a camera (V4L2, through OpenCV's video input), a
// video file, or a folder of pictures taken in name order. Files stand in for a
// camera on a machine without one, and in tests.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/CameraPicture.h"

namespace engine::ar {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Opens the camera or the file; false, with error(), when it cannot.
  virtual bool Open() = 0;
  // Lets the camera go (its light goes off); a file keeps its place.
  virtual void Close() = 0;
  // The next frame; false at a file's end or on a failure (error() says which).
  virtual bool Read(CameraPicture& into) = 0;
  // Back to the first frame (a file); false for a camera.
  virtual bool Rewind() { return false; }
  // Frames a second a file is played at; 0 for a camera, which keeps its own pace.
  virtual double framesPerSecond() const { return 0.0; }
  virtual std::string description() const = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// A camera device: "/dev/video0", or a number.
std::unique_ptr<FrameSource> CameraDevice(std::string device);
// A video file, or a folder of pictures (PNG, JPEG, BMP) played at `folderFps`.
std::unique_ptr<FrameSource> FramesFromFile(std::filesystem::path path, double folderFps = 15.0);

// Writes frames as a video file (Motion JPEG in AVI): the demonstration clips.
// Throws ArError when it cannot be written.
void WriteClip(const std::filesystem::path& file, const std::vector<CameraPicture>& frames, double fps);

}  // namespace engine::ar
