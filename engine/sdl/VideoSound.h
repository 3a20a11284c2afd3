#pragma once
// The soundtrack of a video on screen. A video clip "X" sounds the audio clip
// "Sounds/X" (a clip name with a folder is taken as it is), from its start, while
// the player plays and is shown; it stops when the video stops or leaves the screen.
// The sound comes from a source on an object of its own that survives scene loads.

#include <string>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class VideoPlayer;
}  // namespace engine

namespace engine::sdl {

class VideoSound {
 public:
  static std::string SoundOf(const std::string& videoClip);

  // Once a frame, with the video players shown in it.
  void Update(const std::vector<const VideoPlayer*>& shown);
  // The clip now sounding, or empty.
  const std::string& sounding() const { return sounding_; }

 private:
  AudioSource* Speaker();

  GameObject* speakerObject_ = nullptr;
  const VideoPlayer* playing_ = nullptr;
  std::string sounding_;
  std::string playingClip_;
};

}  // namespace engine::sdl
