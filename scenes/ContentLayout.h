#pragma once
// Scene 0's sound, language and analytics components, built into the scene being built.
//
// MainScene calls BuildContentLayout() inside its builder and then assigns what belongs
// to the interface: SoundController->SoundOn / SoundOff (the two faces of the sound
// switch) and SoundController->Canvases (the 13 canvas groups locked by a click).
// The components' Awake runs when the builder returns, so those references are in
// place by then.

namespace audio {
class SoundController;
}
namespace localisation {
class LangSystem;
}
namespace analytics {
class FacebookManager;
}

namespace scenes {

struct ContentLayout {
  audio::SoundController* SoundController = nullptr;
  localisation::LangSystem* LangSystem = nullptr;
  analytics::FacebookManager* FacebookManager = nullptr;
};

// Objects: "SoundController" (with one child per audio source, named as the source
// fields: FORMENU, FIRSTGAME, SECONDGAME, THIRDGAME, CORRECTANSWER, INCORRECTANSWER,
// CRASH2, APPLODISMENTI, INTERFACESOUND), "LangSystem" and "FacebookManager" (a root
// of its own, kept across loads).
ContentLayout BuildContentLayout();

}  // namespace scenes
