/*
 * Plays named clips for audio sources on a fixed set of mixer channels. Load finds a clip file
 * once and keeps it, then StartOnFreeChannel starts it and notes the source in owners_. That note
 * outlives the sound, so methods that touch a source's main channel compare owners_ with the
 * source id first. Without an open device the playing methods return early and clip lengths are 0.
 */
#include "engine/sdl/SdlAudioBackend.h"

#include "engine/AssetsDir.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/AudioSource.h"
#include "engine/Log.h"

namespace engine::sdl {
namespace {

constexpr int kChannels = 32;
// Marks a channel without a source, so the bookkeeping needs source ids other than 0.
constexpr int kNoOwner = 0;

// Folder order comes first: both spellings are tried in one root before the next. An absolute name
// is refused because joining it to a root would discard the root. An empty result means not found.
std::string FindFile(const std::vector<std::string>& roots, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path relative(name);
  // Clip names come from the game's own code, but keep them inside the asset folders all the same.
  if (relative.is_absolute() ||
      std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; })) {
    return {};
  }
  for (const std::string& root : roots) {
    for (const fs::path& candidate : {fs::path(root) / (name + ".wav"), fs::path(root) / relative}) {
      // With an error code, a folder that cannot be read counts as a miss instead of throwing.
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
  }
  return {};
}

}  // namespace

void SdlAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

// The first folder holding a clip wins, so a file in ZUMI_SOUNDS_DIR replaces one of the same name
// in the assets. An empty variable is ignored.
std::vector<std::string> SdlAudioBackend::DefaultRoots() {
  std::vector<std::string> roots;
  if (const char* sounds = std::getenv("ZUMI_SOUNDS_DIR"); sounds != nullptr && *sounds != '\0') {
    roots.emplace_back(sounds);
  }
#ifdef ZUMI_BUILD_ASSETS_DIR
  roots.emplace_back(ZUMI_BUILD_ASSETS_DIR);
#endif
  roots.emplace_back(engine::AssetsDir().string());
  return roots;
}

SdlAudioBackend::SdlAudioBackend(std::vector<std::string> roots) : roots_(std::move(roots)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no audio subsystem, the game runs silent (") + SDL_GetError() + ")");
    return;
  }
  // Set apart from open_, because the subsystem can start while the device fails; the destructor
  // then has the subsystem to quit but no mixer to close.
  subsystemStarted_ = true;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("Audio: no audio device, the game runs silent (") + Mix_GetError() + ")");
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  // One entry per mixer channel; channel numbers index this list directly, so its size must match
  // the allocation above.
  owners_.assign(kChannels, kNoOwner);
  int channels = 0;
  // The device may settle on another format than requested. ClipLength needs the real values,
  // because loaded clips are converted to them.
  Mix_QuerySpec(&frequency_, &format_, &channels);
  outputChannels_ = channels;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (open_) {
    Mix_HaltChannel(-1);
    // Left to the member's own destruction, the chunks would be freed after this body, when the
    // mixer is already closed.
    chunks_.clear();  // before the device closes
    Mix_CloseAudio();
  }
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Maps 0..1 to the mixer's 0..128, so 0.5 becomes 64; values outside are clamped.
int SdlAudioBackend::MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The returned pointer still belongs to chunks_ and stays valid until the backend is destroyed, as
// entries are not removed before then.
Mix_Chunk* SdlAudioBackend::Load(const std::string& name) {
  if (!open_) return nullptr;
  if (auto found = chunks_.find(name); found != chunks_.end()) return found->second.get();
  Chunk chunk;
  const std::string file = FindFile(roots_, name);
  if (file.empty()) {
    Log::Warning("Audio: no sound file for \"" + name + "\"");
  } else {
    chunk.reset(Mix_LoadWAV(file.c_str()));
    if (!chunk) Log::Warning("Audio: cannot read " + file + " (" + Mix_GetError() + ")");
  }
  Mix_Chunk* raw = chunk.get();
  chunks_.emplace(name, std::move(chunk));  // a miss is remembered: one warning a clip
  return raw;
}

int SdlAudioBackend::StartOnFreeChannel(Mix_Chunk* chunk, float volume, int loops, std::uint64_t owner) {
  const int channel = Mix_PlayChannel(-1, chunk, loops);
  if (channel < 0) return -1;  // every channel busy: the sound is skipped
  // A channel keeps the volume of its previous sound, so it is set for each start, once the mixer
  // has picked the channel.
  Mix_Volume(channel, MixVolume(volume));
  if (channel < static_cast<int>(owners_.size())) owners_[static_cast<std::size_t>(channel)] = owner;
  return channel;
}

void SdlAudioBackend::Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) {
  if (!open_) return;
  if (auto main = mainChannels_.find(source.id()); main != mainChannels_.end()) {
    // After the old clip ended, its channel may have gone to another source, whose sound must not
    // be cut off. This happens before loading, so the old clip stops even when the new one is
    // missing.
    if (owners_[static_cast<std::size_t>(main->second)] == source.id()) Mix_HaltChannel(main->second);
    mainChannels_.erase(main);
  }
  Mix_Chunk* chunk = Load(clip.name);
  if (chunk == nullptr) return;
  const int channel = StartOnFreeChannel(chunk, volume, loop ? -1 : 0, source.id());
  if (channel >= 0) mainChannels_[source.id()] = channel;
}

// The channel is not entered in mainChannels_, so one-shots can overlap the source's clip and each
// other; Stop still finds them through owners_.
void SdlAudioBackend::PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) {
  if (!open_) return;
  if (Mix_Chunk* chunk = Load(clip.name)) StartOnFreeChannel(chunk, volume, 0, source.id());
}

void SdlAudioBackend::Stop(const AudioSource& source) {
  if (!open_) return;
  for (std::size_t channel = 0; channel < owners_.size(); ++channel) {
    if (owners_[channel] == source.id()) {
      Mix_HaltChannel(static_cast<int>(channel));
      // Without this reset, the channel would still count as belonging to the stopped source.
      owners_[channel] = kNoOwner;
    }
  }
  mainChannels_.erase(source.id());
}

// Affects the source's own clip; one-shots on other channels keep the volume they started with.
void SdlAudioBackend::SetVolume(const AudioSource& source, float volume) {
  if (!open_) return;
  const auto main = mainChannels_.find(source.id());
  if (main != mainChannels_.end() && owners_[static_cast<std::size_t>(main->second)] == source.id()) {
    Mix_Volume(main->second, MixVolume(volume));
  }
}

void SdlAudioBackend::Release(const AudioSource& source) { Stop(source); }

// Loads the clip if needed. At 44100 Hz, 16-bit stereo, a frame is 4 bytes, so 352800 bytes are
// 88200 frames, or 2 seconds.
float SdlAudioBackend::ClipLength(const std::string& name) {
  const Mix_Chunk* chunk = Load(name);
  if (chunk == nullptr || frequency_ <= 0 || outputChannels_ <= 0) return 0.0f;
  const int bytesPerSample = SDL_AUDIO_BITSIZE(format_) / 8;
  const double frames = static_cast<double>(chunk->alen) / (bytesPerSample * outputChannels_);
  return static_cast<float>(frames / frequency_);
}

int SdlAudioBackend::SoundingChannels(const AudioSource& source) const {
  if (!open_) return 0;
  int count = 0;
  for (std::size_t channel = 0; channel < owners_.size(); ++channel) {
    // Ownership alone is not enough, since a finished sound leaves its owner entry behind.
    if (owners_[channel] == source.id() && Mix_Playing(static_cast<int>(channel))) ++count;
  }
  return count;
}

}  // namespace engine::sdl
