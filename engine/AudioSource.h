#pragma once
#include <cstdint>

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace engine {

// Plays its clip (Play/Stop) and one-shots over it. Volume and mute are read
// at every call and each frame, so setting the fields is enough. A muted
// source plays silently. Playback counts real time, not the game's time scale.
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  AudioClip clip;
  float volume = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void Stop();
  // The one-shot's volume is the source's volume times volumeScale.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  bool isPlaying() const;
  float time() const { return elapsed_; }
  float effectiveVolume() const { return mute ? 0.0f : volume; }
  std::uint64_t id() const { return id_; }

  void Awake() override;
  void Update(float deltaTime) override;
  void OnDisable() override;

 private:
  std::uint64_t id_;
  bool playing_ = false;
  float elapsed_ = 0.0f;
  float sentVolume_ = -1.0f;
};

}  // namespace engine
