#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"

namespace engine {

class AudioSource;

// Where sound goes. The game always has one: the null backend records what
// was asked (tests read it); the app swaps in the SDL one.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The source's own clip, from the start, at the given (effective) volume.
  virtual void Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) = 0;
  virtual void Stop(const AudioSource& source) = 0;
  virtual void SetVolume(const AudioSource& source, float volume) = 0;
  // A sound over whatever the source plays, at the given (effective) volume.
  virtual void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
  // A source going away (its sounds may stop).
  virtual void Release(const AudioSource& /*source*/) {}
  // The length of a clip by name, when the backend knows it; 0 otherwise.
  virtual float ClipLength(const std::string& /*name*/) { return 0.0f; }

  static AudioBackend& Current();
  static void Use(std::unique_ptr<AudioBackend> backend);
  // Installs a fresh null backend and returns it.
  static class NullAudioBackend& UseNull();
};

// Records every request, in order.
class NullAudioBackend : public AudioBackend {
 public:
  struct Record {
    enum class Kind { Play, Stop, Volume, OneShot };
    Kind kind;
    std::string source;  // the source's object name
    std::string clip;
    float volume = 0.0f;
    bool loop = false;
  };

  void Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) override;
  void Stop(const AudioSource& source) override;
  void SetVolume(const AudioSource& source, float volume) override;
  void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;

  const std::vector<Record>& records() const { return records_; }
  // Plays and one-shots of a clip.
  int PlayCount(const std::string& clip) const;
  // The last play or one-shot, or nullptr.
  const Record* LastPlayed() const;
  void Clear() { records_.clear(); }

 private:
  std::vector<Record> records_;
};

}  // namespace engine
