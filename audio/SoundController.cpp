/*
 * Starts and stops the menu track, the three game tracks and the effects, and keeps one shared
 * Volume that the sound switch sets. Switching off turns music down to 0 without stopping it, so
 * switching on again brings back whatever is still playing. The menu track and the game tracks are
 * handled apart: starting one does not stop the other, so callers must do that themselves.
 */
#include "audio/SoundController.h"

#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

namespace audio {
namespace {

constexpr std::string_view SoundKey = "Sound";

void StopSource(engine::AudioSource* source) {
  if (source == nullptr) return;
  if (source->isPlaying()) {
    source->Stop();
  } else {
    // A source that only carries one-shots is not "playing", yet its sounds must end too.
    engine::AudioBackend::Current().Stop(*source);
  }
}

void SetActive(engine::GameObject* object, bool active) {
  if (object != nullptr) object->SetActive(active);
}

}  // namespace

void SoundController::Awake() {
  if (engine::Prefs::GetInt(SoundKey) != 0) {
    VolumeOff();
  } else {
    VolumeOn();
  }
}

void SoundController::VolumeOn() {
  Volume = OnVolume;
  SetMusicVolume(Volume);
  SetActive(SoundOff, false);
  SetActive(SoundOn, true);
  engine::Prefs::SetInt(SoundKey, 0);
}

void SoundController::VolumeOff() {
  Volume = OffVolume;
  SetMusicVolume(Volume);
  SetActive(SoundOn, false);
  SetActive(SoundOff, true);
  engine::Prefs::SetInt(SoundKey, 1);
}

void SoundController::SetMusicVolume(float volume) {
  for (engine::AudioSource* source : {FORMENU, FIRSTGAME, SECONDGAME, THIRDGAME}) {
    if (source != nullptr) source->volume = volume;
  }
}

void SoundController::PlayRandomMusic() {
  const std::array<engine::AudioSource*, 3> tracks{FIRSTGAME, SECONDGAME, THIRDGAME};
  // The result indexes tracks, so it has to be 0, 1 or 2. Nothing remembers the last pick, so the
  // same track may come up twice running.
  const int picked = engine::Random::Range(0, 3);
  for (int i = 0; i < 3; ++i) {
    if (i != picked) StopSource(tracks[static_cast<std::size_t>(i)]);
  }
  // If the picked source is null, the other two have already been stopped and no game track plays.
  if (engine::AudioSource* track = tracks[static_cast<std::size_t>(picked)]) {
    track->Stop();
    track->Play();  // from its beginning, even when it was the one playing
  }
}

// Stops all three because the picked index is not kept.
void SoundController::StopRandomMusic() {
  StopSource(FIRSTGAME);
  StopSource(SECONDGAME);
  StopSource(THIRDGAME);
}

void SoundController::SoundInMenuOn() {
  if (FORMENU == nullptr) return;
  FORMENU->Stop();
  FORMENU->Play();
}

void SoundController::SoundInMenuOff() { StopSource(FORMENU); }

void SoundController::PlayEffect(engine::AudioSource* source, const engine::AudioClip& clip) {
  // With the switch off the one-shot is still started, only at scale 0.
  if (source != nullptr) source->PlayOneShot(clip, Volume);
}

void SoundController::ApplodismentiOn() { PlayEffect(APPLODISMENTI, applodismenti); }
// Applause is a one-shot, which is why StopSource also handles sources that are not "playing".
void SoundController::ApplodismentiOff() { StopSource(APPLODISMENTI); }
void SoundController::SoundOfCrash() { PlayEffect(CRASH2, crash2); }
void SoundController::SoundOfCorrectAnswer() { PlayEffect(CORRECTANSWER, correctanswer); }
void SoundController::SoundOfInCorrectAnswer() { PlayEffect(INCORRECTANSWER, incorrectanswer); }

void SoundController::InterfaceSoundOn() {
  StartCoroutine(InteractbleOffForOneSec());
  PlayEffect(INTERFACESOUND, interfaceSound);
}

void SoundController::SetCanvasesLocked(bool locked) {
  for (engine::CanvasGroup* canvas : Canvases) {
    if (canvas != nullptr) canvas->locked = locked;
  }
}

engine::Routine SoundController::InteractbleOffForOneSec() {
  SetCanvasesLocked(true);
  co_await engine::WaitSeconds{LockSeconds};
  // The lock is a plain flag, not a count: with calls at 0 s and 0.5 s, the first routine unlocks
  // every canvas at about 0.95 s, and the second merely clears the flag again at about 1.45 s.
  SetCanvasesLocked(false);
}

}  // namespace audio
