/*
 * Loads scene 0 with the content layout as its builder and checks that sound, language and
 * analytics work after one tick. The builder runs on each load, so `layout` describes the latest
 * one. A null audio backend records what would be heard, and a sink client counts the analytics
 * calls. The shared client and the manager's Instance are static and outlive a scene, which is why
 * both are set before a test and cleared after it.
 */
#include <gtest/gtest.h>

#include <array>

#include "analytics/FacebookManager.h"
#include "analytics/SocialEvents.h"
#include "audio/Clips.h"
#include "audio/SoundController.h"
#include "engine/AudioBackend.h"
#include "engine/AudioSource.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "localisation/LangSystem.h"
#include "scenes/ContentLayout.h"
#include "shared/Statistic.h"

namespace {

class ContentLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    backend = &engine::AudioBackend::UseNull();
    analytics::SocialEvents::SetShared(client);
    // An Instance left from an earlier test would look like a manager that already exists, so it
    // is cleared before the first load.
    analytics::FacebookManager::Instance = nullptr;
    engine::SceneManager::Register(0, "Main", [this](engine::Scene&) {
      layout = scenes::BuildContentLayout();
      // The sound controller needs its two switch faces and its canvases, so the builder makes
      // plain objects for them under fixed names.
      layout.SoundController->SoundOn = &engine::GameObject::Create("SoundOn");
      layout.SoundController->SoundOff = &engine::GameObject::Create("SoundOff");
      for (std::size_t i = 0; i < audio::SoundController::CanvasCount; ++i) {
        layout.SoundController->Canvases[i] =
            &engine::GameObject::Create("Canvas" + std::to_string(i)).AddComponent<engine::CanvasGroup>();
      }
    });
  }
  void TearDown() override {
    engine::Engine::Reset();
    analytics::SocialEvents::SetShared(nullptr);
    analytics::FacebookManager::Instance = nullptr;
  }

  scenes::ContentLayout layout;
  engine::NullAudioBackend* backend = nullptr;
  std::shared_ptr<analytics::SinkSocialEvents> client = std::make_shared<analytics::SinkSocialEvents>();
};

TEST_F(ContentLayoutTest, SceneZeroGetsSoundLanguageAndAnalyticsReadyToUse) {
  int russianStarts = 0;
  // The listener is added before the load, so a start announced while the scene comes up is
  // counted.
  localisation::LangSystem::StartRus += [&] { ++russianStarts; };
  engine::SceneManager::LoadScene(0);
  engine::Engine::Tick(0.016f);

  audio::SoundController& sound = *layout.SoundController;
  EXPECT_EQ(sound.Volume, 0.5f);
  // A stored 0 means sound on, which goes with the volume of 0.5 and the SoundOn face.
  EXPECT_EQ(engine::Prefs::GetInt("Sound"), 0);
  EXPECT_TRUE(sound.SoundOn->activeSelf());
  for (auto* track : {sound.FORMENU, sound.FIRSTGAME, sound.SECONDGAME, sound.THIRDGAME}) {
    EXPECT_TRUE(track->loop) << track->gameObject().name;
    EXPECT_TRUE(track->clip.valid()) << track->gameObject().name;
  }
  EXPECT_EQ(sound.FORMENU->clip.name, audio::clips::Menu);
  for (auto* effect : {sound.CORRECTANSWER, sound.INCORRECTANSWER, sound.CRASH2, sound.APPLODISMENTI,
                       sound.INTERFACESOUND}) {
    ASSERT_NE(effect, nullptr);
    // The lookup by name must return this very object, so another object of the same name found
    // before it would fail the check.
    EXPECT_EQ(engine::GameObject::Find(effect->gameObject().name), &effect->gameObject());
  }
  sound.SoundOfCrash();
  ASSERT_NE(backend->LastPlayed(), nullptr);
  EXPECT_EQ(backend->LastPlayed()->source, "CRASH2");
  EXPECT_EQ(backend->LastPlayed()->clip, audio::clips::Crash);

  EXPECT_EQ(russianStarts, 1);
  EXPECT_EQ(engine::Prefs::GetString("Language"), "ru_RU");
  EXPECT_FALSE(localisation::LangSystem::lng.TapToPlay.empty());  // the shipped Russian file

  ASSERT_NE(analytics::FacebookManager::Instance, nullptr);
  // Living in the persistent scene is what lets the manager outlast a load of scene 0.
  EXPECT_EQ(analytics::FacebookManager::Instance->gameObject().scene(),
            &engine::SceneManager::persistentScene());
}

TEST_F(ContentLayoutTest, ReloadingSceneZeroKeepsTheOneFacebookManager) {
  engine::SceneManager::LoadScene(0);
  engine::Engine::Tick(0.016f);
  analytics::FacebookManager* first = analytics::FacebookManager::Instance;
  // The builder runs a second time here. The first manager must stay the Instance, and the client
  // must not be initialised again.
  engine::SceneManager::LoadScene(0);
  engine::Engine::Tick(0.016f);
  engine::Engine::Tick(0.016f);
  EXPECT_EQ(analytics::FacebookManager::Instance, first);
  EXPECT_EQ(client->InitCalls(), 1);
  int managers = 0;
  for (const auto& root : engine::SceneManager::persistentScene().roots()) {
    // Counted by component and not by name, so a second manager under another name would show up
    // too.
    managers += root->GetComponent<analytics::FacebookManager>() != nullptr ? 1 : 0;
  }
  EXPECT_EQ(managers, 1);
}

}  // namespace
