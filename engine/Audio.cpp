/*
 * Keeps the one current audio backend, the null backend's record of requests, and the sources that
 * play through whichever backend is current. A source checks that it may play, works out its
 * volume and passes the request on. It then follows the sound by its own clock, since the backend
 * is not asked whether a clip has ended.
 */
#include <atomic>

#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {
namespace {

std::unique_ptr<AudioBackend>& Backend() {
  // Built on first use, so there is a backend even for a caller that runs while static objects are
  // being set up.
  static std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
  return backend;
}

// Incremented before use, so the first source gets 1.
std::atomic<std::uint64_t> lastSourceId{0};

}  // namespace

AudioBackend& AudioBackend::Current() { return *Backend(); }

void AudioBackend::Use(std::unique_ptr<AudioBackend> backend) {
  // A null backend is ignored, as Current() dereferences the pointer unchecked.
  if (backend) {
    Backend() = std::move(backend);
  }
}

NullAudioBackend& AudioBackend::UseNull() {
  auto fresh = std::make_unique<NullAudioBackend>();
  // Moving the pointer leaves the object where it is, so the reference holds until the backend is
  // next replaced.
  NullAudioBackend& ref = *fresh;
  Backend() = std::move(fresh);
  return ref;
}

void NullAudioBackend::Play(const AudioSource& source, const AudioClip& clip, float volume, bool loop) {
  records_.push_back({Record::Kind::Play, source.gameObject().name, clip.name, volume, loop});
}

void NullAudioBackend::Stop(const AudioSource& source) {
  records_.push_back({Record::Kind::Stop, source.gameObject().name, source.clip.name, 0.0f, false});
}

void NullAudioBackend::SetVolume(const AudioSource& source, float volume) {
  records_.push_back({Record::Kind::Volume, source.gameObject().name, source.clip.name, volume, false});
}

void NullAudioBackend::PlayOneShot(const AudioSource& source, const AudioClip& clip, float volume) {
  records_.push_back({Record::Kind::OneShot, source.gameObject().name, clip.name, volume, false});
}

int NullAudioBackend::PlayCount(const std::string& clip) const {
  int n = 0;
  for (const auto& r : records_) {
    n += ((r.kind == Record::Kind::Play || r.kind == Record::Kind::OneShot) && r.clip == clip) ? 1 : 0;
  }
  return n;
}

const NullAudioBackend::Record* NullAudioBackend::LastPlayed() const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (it->kind == Record::Kind::Play || it->kind == Record::Kind::OneShot) {
      return &*it;
    }
  }
  return nullptr;
}

AudioSource::AudioSource() : id_(++lastSourceId) {}

AudioSource::~AudioSource() { AudioBackend::Current().Release(*this); }

void AudioSource::Awake() {
  if (playOnAwake) {
    Play();
  }
}

void AudioSource::Play() {
  if (!clip.valid() || !isActiveAndEnabled()) {
    return;
  }
  // A length found here is kept in the clip; one still unknown is asked for again at the next
  // Play.
  if (clip.length <= 0.0f) {
    clip.length = AudioBackend::Current().ClipLength(clip.name);
  }
  playing_ = true;
  elapsed_ = 0.0f;
  // Remembered so that Update sends a volume only when it differs from the last one sent.
  sentVolume_ = effectiveVolume();
  AudioBackend::Current().Play(*this, clip, sentVolume_, loop);
}

void AudioSource::Stop() {
  if (playing_) {
    playing_ = false;
    AudioBackend::Current().Stop(*this);
  }
}

void AudioSource::PlayOneShot(const AudioClip& shot, float volumeScale) {
  if (!shot.valid() || !isActiveAndEnabled()) {
    return;
  }
  // Leaves playing_ and elapsed_ alone: isPlaying() does not count one-shots, and Stop() does
  // nothing if only a one-shot was started.
  AudioBackend::Current().PlayOneShot(*this, shot, effectiveVolume() * volumeScale);
}

bool AudioSource::isPlaying() const {
  return playing_ && (loop || clip.length <= 0.0f || elapsed_ < clip.length);
}

void AudioSource::Update(float) {
  if (!playing_) {
    return;
  }
  elapsed_ += Time::unscaledDeltaTime();
  if (!isPlaying()) {
    // A clip that runs out is only marked as finished; no Stop is sent to the backend.
    playing_ = false;
    return;
  }
  if (loop && clip.length > 0.0f && elapsed_ >= clip.length) {
    // Keeps the remainder: a 2 s loop at 2.1 s goes on from 0.1 s.
    elapsed_ -= clip.length;
  }
  if (effectiveVolume() != sentVolume_) {
    sentVolume_ = effectiveVolume();
    AudioBackend::Current().SetVolume(*this, sentVolume_);
  }
}

// Playback is ended, not paused, and enabling the source again does not resume it.
void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
