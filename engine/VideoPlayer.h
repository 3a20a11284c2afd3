#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

// Plays a video clip by name, frame by frame in real time. `frame` may be set
// to start from a given frame. When the last frame is passed (frameCount > 0)
// loopPointReached is raised; a looping player starts over, another stops.
// The renderer shows `clip` at `frame`.
class VideoPlayer : public Component {
 public:
  std::string clip;
  double frameRate = 30.0;
  long long frameCount = 0;  // frames in the clip; 0: unknown, plays until stopped
  long long frame = 0;
  bool isLooping = false;
  bool playOnAwake = false;

  Event<> started;
  Event<> loopPointReached;

  void Play();
  void Pause() { playing_ = false; }
  // Stops and rewinds to frame 0.
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return !playing_ && frame > 0; }
  double time() const { return frameRate > 0 ? static_cast<double>(frame) / frameRate : 0.0; }
  double length() const { return frameRate > 0 ? static_cast<double>(frameCount) / frameRate : 0.0; }

  void Awake() override;
  void Update(float deltaTime) override;
  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
  double carry_ = 0.0;  // part of a frame already played
};

}  // namespace engine
