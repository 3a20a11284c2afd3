/*
 * Builds the sound, language and analytics objects in code and returns pointers to their
 * components. Two tables describe the audio sources; BuildSound turns each row into a child object
 * through AddSource and wires it to the matching controller field. Effect clips go to the
 * controller, while music clips sit on their own sources.
 */
#include "scenes/ContentLayout.h"

#include "analytics/FacebookManager.h"
#include "audio/Clips.h"
#include "audio/SoundController.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "localisation/LangSystem.h"

namespace scenes {
namespace {

// The sources' own volumes; the controller scales effects by its Volume and sets the music's.
struct SourceLayout {
  const char* name;
  std::string_view clip;  // the source's own clip: the music's track; effects carry none
  bool loop;
  float volume;
};

// BuildSound picks rows by index, so a row's place decides which field gets it: row 0 must stay
// FORMENU and row 3 THIRDGAME.
constexpr SourceLayout kMusic[] = {
    {"FORMENU", audio::clips::Menu, true, 0.5f},
    {"FIRSTGAME", audio::clips::Game1, true, 0.5f},
    {"SECONDGAME", audio::clips::Game2, true, 0.5f},
    {"THIRDGAME", audio::clips::Game3, true, 0.5f},
};

// Also read by index, from CORRECTANSWER at 0 to INTERFACESOUND at 4; a new row needs its own line
// in BuildSound.
constexpr SourceLayout kEffects[] = {
    {"CORRECTANSWER", "", false, 0.9f}, {"INCORRECTANSWER", "", false, 0.8f}, {"CRASH2", "", false, 1.0f},
    {"APPLODISMENTI", "", false, 0.9f}, {"INTERFACESOUND", "", false, 0.6f},
};

// Makes a child object named after the row and returns its source as a plain pointer that the
// caller does not own.
engine::AudioSource* AddSource(engine::GameObject& parent, const SourceLayout& layout) {
  auto& source = engine::GameObject::Create(layout.name, parent).AddComponent<engine::AudioSource>();
  // An empty name means no clip, so no lookup is made and the source's clip stays as it was
  // created.
  if (!layout.clip.empty()) source.clip = audio::clips::Clip(layout.clip);
  source.loop = layout.loop;
  source.volume = layout.volume;
  return &source;
}

audio::SoundController& BuildSound() {
  auto& object = engine::GameObject::Create("SoundController");
  auto& sound = object.AddComponent<audio::SoundController>();
  sound.FORMENU = AddSource(object, kMusic[0]);
  sound.FIRSTGAME = AddSource(object, kMusic[1]);
  sound.SECONDGAME = AddSource(object, kMusic[2]);
  sound.THIRDGAME = AddSource(object, kMusic[3]);
  sound.CORRECTANSWER = AddSource(object, kEffects[0]);
  sound.INCORRECTANSWER = AddSource(object, kEffects[1]);
  sound.CRASH2 = AddSource(object, kEffects[2]);
  sound.APPLODISMENTI = AddSource(object, kEffects[3]);
  sound.INTERFACESOUND = AddSource(object, kEffects[4]);
  // These clips pair with the effect sources above, which were created without any.
  sound.correctanswer = audio::clips::Clip(audio::clips::CorrectAnswer);
  sound.incorrectanswer = audio::clips::Clip(audio::clips::IncorrectAnswer);
  sound.crash2 = audio::clips::Clip(audio::clips::Crash);
  sound.applodismenti = audio::clips::Clip(audio::clips::Applause);
  sound.interfaceSound = audio::clips::Clip(audio::clips::Click);
  return sound;
}

}  // namespace

ContentLayout BuildContentLayout() {
  ContentLayout layout;
  layout.SoundController = &BuildSound();
  layout.LangSystem = &engine::GameObject::Create("LangSystem").AddComponent<localisation::LangSystem>();
  layout.FacebookManager =
      &engine::GameObject::Create("FacebookManager").AddComponent<analytics::FacebookManager>();
  return layout;
}

}  // namespace scenes
