#pragma once
// Music, sound effects, the sound switch and the short interface lock after a click.
//
// One instance lives in scene 0. The scene assigns the clips, the sources and the
// interface objects (see scenes/AudioLayout.h); the game controller, the runner and
// the screen controller call the operations below directly.
//
// The switch: "Sound" in the prefs store, 0 = on (Volume 0.5), anything else = off
// (Volume 0). Music sources follow Volume; every effect is a one-shot on its own
// source at volume scale Volume.

#include <array>
#include <cstddef>

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class AudioSource;
class CanvasGroup;
class GameObject;
}  // namespace engine

namespace audio {

class SoundController : public engine::Component {
 public:
  static constexpr float OnVolume = 0.5f;
  static constexpr float OffVolume = 0.0f;
  static constexpr std::size_t CanvasCount = 13;
  static constexpr float LockSeconds = 0.95f;

  // Effect clips (assigned in the scene; see audio/Clips.h for the game's own).
  engine::AudioClip correctanswer;
  engine::AudioClip incorrectanswer;
  engine::AudioClip crash2;
  engine::AudioClip applodismenti;
  engine::AudioClip interfaceSound;

  // Effect sources: each plays the clip of the same name.
  engine::AudioSource* CORRECTANSWER = nullptr;
  engine::AudioSource* INCORRECTANSWER = nullptr;
  engine::AudioSource* CRASH2 = nullptr;
  engine::AudioSource* APPLODISMENTI = nullptr;
  engine::AudioSource* INTERFACESOUND = nullptr;

  // Music sources: the three game tracks and the menu track (clip and looping set on them).
  engine::AudioSource* FIRSTGAME = nullptr;
  engine::AudioSource* SECONDGAME = nullptr;
  engine::AudioSource* THIRDGAME = nullptr;
  engine::AudioSource* FORMENU = nullptr;

  // The two faces of the sound switch.
  engine::GameObject* SoundOff = nullptr;
  engine::GameObject* SoundOn = nullptr;

  // The interface canvases locked by a click; the scene fills all 13.
  std::array<engine::CanvasGroup*, CanvasCount> Canvases{};

  float Volume = OnVolume;

  // Reads "Sound" and applies it (and stores it back, 0 or 1).
  void Awake() override;

  void VolumeOn();
  void VolumeOff();

  void PlayRandomMusic();
  void StopRandomMusic();
  void SoundInMenuOn();
  void SoundInMenuOff();

  void ApplodismentiOn();
  void ApplodismentiOff();
  void SoundOfCrash();
  void SoundOfCorrectAnswer();
  void SoundOfInCorrectAnswer();
  void InterfaceSoundOn();

  // The interface lock: all 13 canvases take no taps for LockSeconds. Every call
  // runs its own routine; a second call does not extend the first lock. It
  // locks the canvases (CanvasGroup::locked) rather than clearing their
  // `interactable`, so its end turns on no canvas that was off before or was
  // turned off meanwhile.
  engine::Routine InteractbleOffForOneSec();

  // Kept for the callers that name them; they play nothing.
  void SoundOfPressedButton() {}
  void SoundOfRun() {}
  void SoundOfJump() {}

 private:
  void SetMusicVolume(float volume);
  void SetCanvasesLocked(bool locked);
  void PlayEffect(engine::AudioSource* source, const engine::AudioClip& clip);
};

}  // namespace audio
