/*
 * Keeps one audio source in step with the first playing video on screen. Update compares that
 * video with the one it last acted on and touches the source only on a change; Speaker finds the
 * source or makes it anew in the persistent scene.
 */
#include "engine/sdl/VideoSound.h"

#include <algorithm>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/VideoPlayer.h"

namespace engine::sdl {
namespace {

constexpr const char* kSpeakerName = "VideoSoundtrack";

}  // namespace

std::string VideoSound::SoundOf(const std::string& videoClip) {
  if (videoClip.empty() || videoClip.find('/') != std::string::npos) {
    return videoClip;
  }
  return "Sounds/" + videoClip;
}

AudioSource* VideoSound::Speaker() {
  Scene& keep = SceneManager::persistentScene();
  // The object may have gone with a fresh launch of the engine.
  const bool alive = speakerObject_ != nullptr &&
                     std::any_of(keep.roots().begin(), keep.roots().end(),
                                 [this](const auto& root) { return root.get() == speakerObject_; });
  if (!alive) {
    speakerObject_ = &keep.CreateObject(kSpeakerName);
    speakerObject_->AddComponent<AudioSource>();
  }
  return speakerObject_->GetComponent<AudioSource>();
}

void VideoSound::Update(const std::vector<const VideoPlayer*>& shown) {
  const VideoPlayer* now = nullptr;
  for (const VideoPlayer* video : shown) {
    if (video->isPlaying() && !video->clip.empty()) {
      now = video;
      break;
    }
  }
  // The same player with another clip counts as a change and starts the new sound.
  if (now == playing_ && (now == nullptr || now->clip == playingClip_)) {
    return;
  }
  AudioSource* speaker = Speaker();
  // Leaves playing_ as it was, so the next Update tries again.
  if (speaker == nullptr) {
    return;
  }
  speaker->Stop();
  playing_ = now;
  sounding_.clear();
  playingClip_.clear();
  if (now != nullptr) {
    playingClip_ = now->clip;
    sounding_ = SoundOf(now->clip);
    speaker->clip = AudioClip{sounding_, 0.0f};
    speaker->loop = false;
    speaker->volume = 1.0f;
    speaker->Play();
  }
}

}  // namespace engine::sdl
