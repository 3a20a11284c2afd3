/*
 * Exercises SoundController against a null audio backend, whose records tell what was played,
 * stopped or changed in volume, on which source and how loud. Create wires a controller by hand
 * inside an AwakeBatch, so a stored "Sound" choice has to be set before it is called. The tests
 * cover three concerns: the on and off state with its stored value, the effects and music tracks,
 * and the lock a click puts on the canvases. Clearing the records before the step under test keeps
 * earlier sounds out of the counts.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "audio/Clips.h"
#include "audio/SoundController.h"
#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Lifecycle.h"
#include "engine/Prefs.h"
#include "engine/Random.h"

namespace {

using audio::SoundController;
using Kind = engine::NullAudioBackend::Record::Kind;

class SoundControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    backend = &engine::AudioBackend::UseNull();
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::AudioBackend::UseNull();
  }

  // Each source sits on a child object of its own, and its name matters: the backend's records
  // identify a source by the name given here.
  engine::AudioSource* Source(engine::GameObject& parent, const char* name, std::string_view clip, bool loop,
                              float volume = 1.0f) {
    auto& source = engine::GameObject::Create(name, parent).AddComponent<engine::AudioSource>();
    source.clip = audio::clips::Clip(clip);
    source.loop = loop;
    source.volume = volume;
    return &source;
  }

  // The controller as the scene wires it; its Awake runs when the batch closes.
  SoundController& Create() {
    // Declared first, so it is destroyed last, after every field below is filled. Awake therefore
    // finds the sources, faces and canvases in place, and has run by the time the caller holds the
    // reference.
    engine::AwakeBatch batch;
    auto& root = engine::GameObject::Create("SoundController");
    auto& sound = root.AddComponent<SoundController>();
    sound.correctanswer = audio::clips::Clip(audio::clips::CorrectAnswer);
    sound.incorrectanswer = audio::clips::Clip(audio::clips::IncorrectAnswer);
    sound.crash2 = audio::clips::Clip(audio::clips::Crash);
    sound.applodismenti = audio::clips::Clip(audio::clips::Applause);
    sound.interfaceSound = audio::clips::Clip(audio::clips::Click);
    // The one source with a volume other than 1, so the effects test can tell whether a source's
    // own volume takes part: 0.8 times 0.5 gives 0.4.
    sound.CORRECTANSWER = Source(root, "CORRECTANSWER", "", false, 0.8f);
    sound.INCORRECTANSWER = Source(root, "INCORRECTANSWER", "", false);
    sound.CRASH2 = Source(root, "CRASH2", "", false);
    sound.APPLODISMENTI = Source(root, "APPLODISMENTI", "", false);
    sound.INTERFACESOUND = Source(root, "INTERFACESOUND", "", false);
    sound.FIRSTGAME = Source(root, "FIRSTGAME", audio::clips::Game1, true);
    sound.SECONDGAME = Source(root, "SECONDGAME", audio::clips::Game2, true);
    sound.THIRDGAME = Source(root, "THIRDGAME", audio::clips::Game3, true);
    sound.FORMENU = Source(root, "FORMENU", audio::clips::Menu, true);
    sound.SoundOn = &engine::GameObject::Create("SoundOn");
    sound.SoundOff = &engine::GameObject::Create("SoundOff");
    for (std::size_t i = 0; i < SoundController::CanvasCount; ++i) {
      sound.Canvases[i] =
          &engine::GameObject::Create("Canvas" + std::to_string(i)).AddComponent<engine::CanvasGroup>();
    }
    return sound;
  }

  static void ExpectMusicVolume(const SoundController& sound, float volume) {
    for (auto* source : {sound.FORMENU, sound.FIRSTGAME, sound.SECONDGAME, sound.THIRDGAME}) {
      EXPECT_EQ(source->volume, volume) << source->gameObject().name;
    }
  }

  // Counts the records of one kind from one source since the last Clear.
  int Count(Kind kind, const std::string& source) const {
    int n = 0;
    for (const auto& r : backend->records()) n += (r.kind == kind && r.source == source) ? 1 : 0;
    return n;
  }

  engine::NullAudioBackend* backend = nullptr;
};

TEST_F(SoundControllerTest, NoStoredChoiceStartsWithSoundOnAndStoresIt) {
  SoundController& sound = Create();
  EXPECT_EQ(sound.Volume, 0.5f);
  ExpectMusicVolume(sound, 0.5f);
  // The key's presence is checked apart from its value, so a default of 0 cannot pass for a stored
  // one.
  EXPECT_TRUE(engine::Prefs::HasKey("Sound"));
  EXPECT_EQ(engine::Prefs::GetInt("Sound"), 0);
  EXPECT_TRUE(sound.SoundOn->activeSelf());
  EXPECT_FALSE(sound.SoundOff->activeSelf());
}

class StoredSoundTest : public SoundControllerTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoredSoundTest, AnyNonZeroChoiceStartsSilentWithTheSoundOffFace) {
  // Stored before Create, because the controller takes its starting state from it in Awake.
  engine::Prefs::SetInt("Sound", GetParam());
  SoundController& sound = Create();
  EXPECT_EQ(sound.Volume, 0.0f);
  ExpectMusicVolume(sound, 0.0f);
  // The stored value is brought to 1 whatever it was, so a 2 or a -1 does not stay in the
  // preferences.
  EXPECT_EQ(engine::Prefs::GetInt("Sound"), 1);
  EXPECT_TRUE(sound.SoundOff->activeSelf());
  EXPECT_FALSE(sound.SoundOn->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Values, StoredSoundTest, ::testing::Values(1, 2, -1));

TEST_F(SoundControllerTest, EffectsPlayAsOneShotsAtScaleVolume) {
  SoundController& sound = Create();
  // Pairs each method with the source and clip it must use, so a mix-up between two effects fails
  // on the name.
  struct Effect {
    void (SoundController::*play)();
    const char* source;
    std::string_view clip;
    float loudnessOn;  // the source's own volume times 0.5
  };
  const Effect effects[] = {
      {&SoundController::SoundOfCorrectAnswer, "CORRECTANSWER", audio::clips::CorrectAnswer, 0.4f},
      {&SoundController::SoundOfInCorrectAnswer, "INCORRECTANSWER", audio::clips::IncorrectAnswer, 0.5f},
      {&SoundController::SoundOfCrash, "CRASH2", audio::clips::Crash, 0.5f},
      {&SoundController::ApplodismentiOn, "APPLODISMENTI", audio::clips::Applause, 0.5f},
      {&SoundController::InterfaceSoundOn, "INTERFACESOUND", audio::clips::Click, 0.5f},
  };
  for (bool on : {true, false}) {
    on ? sound.VolumeOn() : sound.VolumeOff();
    for (const Effect& effect : effects) {
      // Without clearing, an effect that played nothing would be judged by the record of the one
      // before it.
      backend->Clear();
      (sound.*effect.play)();
      const auto* played = backend->LastPlayed();
      ASSERT_NE(played, nullptr) << effect.source;
      EXPECT_EQ(played->kind, Kind::OneShot);
      EXPECT_EQ(played->source, effect.source);
      EXPECT_EQ(played->clip, effect.clip);
      // While the sound is off the effect is still played, at volume 0, so a record is expected in
      // both states.
      EXPECT_FLOAT_EQ(played->volume, on ? effect.loudnessOn : 0.0f) << effect.source;
    }
  }
}

TEST_F(SoundControllerTest, MusicKeepsPlayingAtVolumeZeroWhileOffAndIsHeardAgainWhereItIs) {
  SoundController& sound = Create();
  sound.SoundInMenuOn();
  engine::Engine::Tick(0.5f);
  // Drops the record of the menu track's start, so a Play found later could come only from a
  // restart.
  backend->Clear();
  sound.VolumeOff();
  engine::Engine::Tick(0.1f);
  EXPECT_TRUE(sound.FORMENU->isPlaying());
  EXPECT_EQ(Count(Kind::Stop, "FORMENU"), 0);
  // Switching off must show as a single volume change, with no Stop beside it.
  EXPECT_EQ(Count(Kind::Volume, "FORMENU"), 1);
  EXPECT_EQ(backend->records().back().volume, 0.0f);
  sound.VolumeOn();
  engine::Engine::Tick(0.1f);
  EXPECT_EQ(Count(Kind::Play, "FORMENU"), 0);  // not restarted
  EXPECT_EQ(backend->records().back().volume, 0.5f);
  // The ticks add up to 0.7 s. A track restarted by VolumeOn would stand near 0.1 s, so passing
  // 0.5 shows that it ran on while silent.
  EXPECT_GT(sound.FORMENU->time(), 0.5f);
}

TEST_F(SoundControllerTest, EachGameTrackIsPickedAboutAThirdOfTheTimeAndRestartsFromItsBeginning) {
  SoundController& sound = Create();
  // The fixed seed gives the same picks on each run, so the shares checked below do not vary by
  // chance.
  engine::Random::Seed(20240501);
  std::map<std::string, int> picks;
  constexpr int runs = 3000;
  for (int run = 0; run < runs; ++run) {
    backend->Clear();
    sound.PlayRandomMusic();
    const auto* played = backend->LastPlayed();
    ASSERT_NE(played, nullptr);
    ASSERT_EQ(played->kind, Kind::Play);
    ++picks[played->source];
    // Exactly one track sounds after each pick.
    int playing = 0;
    for (auto* track : {sound.FIRSTGAME, sound.SECONDGAME, sound.THIRDGAME})
      playing += track->isPlaying() ? 1 : 0;
    ASSERT_EQ(playing, 1);
  }
  // A track that was never picked has no entry in the map, and the loop below would pass over it
  // unnoticed.
  ASSERT_EQ(picks.size(), 3u);
  for (const auto& [track, count] : picks) {
    // With 3000 runs this means 1000 picks, give or take 100.
    EXPECT_NEAR(count, runs / 3, runs / 30) << track;  // within 10% of a third
  }
}

TEST_F(SoundControllerTest, TheMenuTrackAndTheGameTracksStop) {
  SoundController& sound = Create();
  sound.SoundInMenuOn();
  EXPECT_TRUE(sound.FORMENU->isPlaying());
  sound.SoundInMenuOff();
  EXPECT_FALSE(sound.FORMENU->isPlaying());
  sound.PlayRandomMusic();
  sound.StopRandomMusic();
  // Which track was picked is random, so the three are checked together.
  for (auto* track : {sound.FIRSTGAME, sound.SECONDGAME, sound.THIRDGAME}) EXPECT_FALSE(track->isPlaying());
}

TEST_F(SoundControllerTest, ApplauseIsStoppedOnItsSource) {
  SoundController& sound = Create();
  sound.ApplodismentiOn();
  // Leaves the Stop of ApplodismentiOff as the one that counts.
  backend->Clear();
  sound.ApplodismentiOff();
  EXPECT_EQ(Count(Kind::Stop, "APPLODISMENTI"), 1);
}

TEST_F(SoundControllerTest, TheLockOfASecondClickDoesNotExtendTheFirst) {
  SoundController& sound = Create();
  // Note the inversion: a canvas fails when its lock equals the expected interactability. With
  // false the result is true when all canvases are locked, with true when none is; a mixture gives
  // false for both.
  auto allInteractable = [&](bool expected) {
    for (auto* canvas : sound.Canvases) {
      if (canvas->locked == expected) return false;
    }
    return true;
  };
  engine::Engine::Tick(0.01f);
  sound.InterfaceSoundOn();
  EXPECT_TRUE(allInteractable(false));
  for (int frame = 0; frame < 50; ++frame) engine::Engine::Tick(0.01f);  // 0.5 s
  // The second click comes 0.5 s after the first. If it started the lock afresh, the canvases
  // would still be locked at 0.96 s, where they are expected open.
  sound.InterfaceSoundOn();
  for (int frame = 0; frame < 40; ++frame) engine::Engine::Tick(0.01f);  // 0.9 s after the first
  EXPECT_TRUE(allInteractable(false));
  for (int frame = 0; frame < 6; ++frame) engine::Engine::Tick(0.01f);  // 0.96 s after the first
  EXPECT_TRUE(allInteractable(true));                                   // the first lock's end opens all 13
  // Runs on to 1.56 s, beyond the point where a lock counted from the second click would end, to
  // see that nothing locks again.
  for (int frame = 0; frame < 60; ++frame) engine::Engine::Tick(0.01f);
  EXPECT_TRUE(allInteractable(true));
}

TEST_F(SoundControllerTest, AnUnfilledCanvasSlotIsSkipped) {
  SoundController& sound = Create();
  // The last of the 13 slots. The others must still be locked by the click and released, without
  // the empty one getting in the way.
  sound.Canvases[12] = nullptr;
  sound.InterfaceSoundOn();
  EXPECT_TRUE(sound.Canvases[0]->locked);
  // A hundred ticks make 1 s, enough for the lock to have ended.
  for (int frame = 0; frame < 100; ++frame) engine::Engine::Tick(0.01f);
  EXPECT_FALSE(sound.Canvases[0]->locked);
}

// The click's lock used to end by making all 13 interactable: a canvas the
// screens had turned off before the click, or while its lock ran (the panel
// the click itself opened or closed), took taps again.
TEST_F(SoundControllerTest, TheLocksEndTurnsOnNoCanvasTheScreensTurnedOff) {
  SoundController& sound = Create();
  auto& button = engine::GameObject::Create("Play").AddComponent<engine::Button>();
  // The button hangs under the first canvas, so its IsInteractable follows that canvas and shows
  // the lock as a tap would meet it.
  button.gameObject().SetParent(&sound.Canvases[0]->gameObject());
  engine::Engine::Tick(0.01f);
  sound.Canvases[3]->interactable = false;  // off before the click
  sound.InterfaceSoundOn();
  EXPECT_FALSE(button.IsInteractable()) << "the lock takes no taps";
  sound.Canvases[5]->interactable = false;  // off while the lock runs
  for (int frame = 0; frame < 100; ++frame) engine::Engine::Tick(0.01f);
  EXPECT_TRUE(button.IsInteractable());
  // The lock is held in `locked`, apart from `interactable`, so its end leaves the screens' own
  // choices for canvases 3 and 5 alone. Canvas 4, which nobody turned off, is the one to compare
  // with.
  EXPECT_FALSE(sound.Canvases[3]->interactable);
  EXPECT_FALSE(sound.Canvases[5]->interactable);
  EXPECT_TRUE(sound.Canvases[4]->interactable);
}

}  // namespace
