#pragma once
// The engine's audio backend on SDL_mixer. Clips are WAV files found by name under
// a list of asset folders ("Sounds/Menu" -> <root>/Sounds/Menu.wav). Every source
// has one channel for its own clip and any number for its one-shots; Stop ends both.
//
// When no audio device opens (no sound card, SDL_AUDIODRIVER unusable), the backend
// logs it once and the game runs silent: every call does nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioBackend.h"

struct Mix_Chunk;

namespace engine::sdl {

class SdlAudioBackend final : public AudioBackend {
 public:
  // The folders searched for clips, in order: the generated assets of the build,
  // then the source assets. ZUMI_SOUNDS_DIR, when set, comes first.
  static std::vector<std::string> DefaultRoots();

  explicit SdlAudioBackend(std::vector<std::string> roots = DefaultRoots());
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // Whether a device is open (false: silent).
  bool isOpen() const { return open_; }

  void Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) override;
  void Stop(const AudioSource& source) override;
  void SetVolume(const AudioSource& source, float volume) override;
  void PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void Release(const AudioSource& source) override;
  float ClipLength(const std::string& name) override;

  // Channels now sounding for the source (its clip and its one-shots).
  int SoundingChannels(const AudioSource& source) const;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  using Chunk = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

  Mix_Chunk* Load(const std::string& name);
  int StartOnFreeChannel(Mix_Chunk* chunk, float volume, int loops, std::uint64_t owner);
  static int MixVolume(float volume);

  std::vector<std::string> roots_;
  bool open_ = false;
  bool subsystemStarted_ = false;
  int frequency_ = 0;
  int outputChannels_ = 0;
  std::uint16_t format_ = 0;
  std::map<std::string, Chunk> chunks_;        // loaded clips; a null entry: not found
  std::vector<std::uint64_t> owners_;          // the source that last started each channel
  std::map<std::uint64_t, int> mainChannels_;  // source id -> channel of its own clip
};

}  // namespace engine::sdl
