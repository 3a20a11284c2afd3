#pragma once
// The camera-based tracking source of the AR view. A worker thread of its own reads
// frames (a camera, a video file or a folder of pictures), finds the reference
// pictures in them (FrameTracker) and publishes each result with its frame; the main
// thread takes the latest one once a frame (BeginFrame), so one frame of the game
// sees one result, and the camera picture drawn behind the scene is the one the
// poses were found in. The main thread never waits for the tracking: it only copies
// a pointer under a lock.
//
// The worker reads frames only while the tracking is wanted (SetRunning): a camera
// is closed while the AR view is off. A file is played at its own frame rate (never
// faster; on a slow machine every frame is still tracked, only later) and from the
// start again at its end when `loop` is set.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ImageTracker.h"
#include "engine/ar/FrameSource.h"
#include "engine/ar/FrameTracker.h"

namespace engine::ar {

class CameraTracker : public ImageTrackingSource {
 public:
  struct Settings {
    FrameTracker::Settings tracking;
    bool loop = true;           // a file starts again at its end
    double fileRate = 1.0;      // a file plays this many times its own pace (the game's speed)
    float verticalFov = 60.0f;  // degrees the camera sees from top to bottom
    int openCvThreads = 1;      // threads OpenCV may use inside one frame's work
  };

  // Throws ArError when a reference picture cannot be tracked.
  CameraTracker(std::unique_ptr<FrameSource> frames, std::vector<ReferenceImage> references);
  CameraTracker(std::unique_ptr<FrameSource> frames, std::vector<ReferenceImage> references,
                Settings settings);
  ~CameraTracker() override;
  CameraTracker(const CameraTracker&) = delete;
  CameraTracker& operator=(const CameraTracker&) = delete;

  bool IsTracked(std::string_view image) const override;
  std::optional<ImagePose> PoseOf(std::string_view image) const override;
  void BeginFrame() override;
  void SetRunning(bool running) override;
  std::shared_ptr<const CameraPicture> Picture() const override;

  // What the worker has done so far (any thread).
  struct Status {
    std::uint64_t frames = 0;  // frames tracked since the start
    bool ended = false;        // a file at its end, not looping
    std::string error;         // the last failure to open or read, if any
    double lastFrameMs = 0.0;  // the tracking's cost of the last frame
  };
  Status status() const;

 private:
  struct Result {
    std::shared_ptr<const CameraPicture> picture;
    std::vector<TrackedImage> images;
  };
  void Work();
  void Publish(std::shared_ptr<const Result> result);
  const TrackedImage* Find(std::string_view image) const;

  std::unique_ptr<FrameSource> frames_;
  FrameTracker tracker_;
  Settings settings_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stopping_ = false;
  std::uint64_t generation_ = 0;  // counts SetRunning(true): results of an older run are dropped
  std::shared_ptr<const Result> latest_;
  Status status_;
  std::string loggedError_;

  std::shared_ptr<const Result> current_;  // the main thread's, from BeginFrame
  std::thread worker_;
};

}  // namespace engine::ar
