/*
 * Gives each UI test a freshly reset engine, preferences held in memory and a wired set of
 * controllers, then helps it read back what happened. SetUp builds the layout first, because the
 * sound and game controllers are linked to its objects by hand. A test then calls the screen
 * controller, steps time with RunFor, and looks at animator triggers, label texts or the counters
 * fed by the controller's events. Connection changes go through the scripted hub, which the game
 * controller holds by pointer.
 */
#pragma once
// The real interface of scene 0 (scenes/InterfaceLayout) built headless around a
// screen controller, with the few track objects it switches, a game controller
// that never wakes (only its fields and buttons are used) and a scripted hub.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "tests/support/FakeHubConnection.h"
#include "audio/SoundController.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "game/GameManager.h"
#include "localisation/LangSystem.h"
#include "scenes/InterfaceLayout.h"
#include "screens/RefreshButton.h"
#include "screens/UIController.h"
#include "shared/Statistic.h"

namespace screenstest {

class UIControllerTest : public ::testing::Test {
 protected:
  // Waits can be told apart only to this step, so tests stop about one frame before and after the
  // expected moment: 0.45 s is 9 frames, 0.55 s is 11.
  static constexpr float kFrame = 0.05f;

  void SetUp() override {
    engine::Engine::Reset();
    engine::Log::Clear();
    engine::Prefs::OpenInMemory();
    // The routines' waits are measured in stepped time, so a scale left over from another test
    // would shift them.
    engine::Time::SetTimeScale(1.0f);

    layout = scenes::BuildInterfaceLayout();
    ui = layout.UIController;

    zumiIdle = &engine::GameObject::Create("ZumiIdle");
    house = &engine::GameObject::Create("House");
    spruces = &engine::GameObject::Create("Spruces");
    // Starts hidden while the other track objects start active.
    spruces->SetActive(false);
    firstVopros = &engine::GameObject::Create("FirstVoprosTrigger");
    runner = &engine::GameObject::Create("RunnerZumi");
    runnerAnimator = &runner->AddComponent<engine::Animator>();
    ui->ZumiIdle = zumiIdle;
    ui->House = house;
    ui->Spruces = spruces;
    ui->FirstVoprosTrigger = firstVopros;
    ui->RunnerZumi = runner;

    engine::GameObject& soundObject = engine::GameObject::Create("SoundController");
    sound = &soundObject.AddComponent<audio::SoundController>();
    sound->SoundOn = layout.SoundOn;
    sound->SoundOff = layout.SoundOff;
    ui->SoundController = sound;

    engine::GameObject& gameObject = engine::GameObject::Create("GameManager");
    // Must come before AddComponent: a component added to an active object would wake.
    gameObject.SetActive(false);  // never wakes: no wiring, no per-frame work
    game = &gameObject.AddComponent<game::GameManager>();
    game->UIController = ui;
    // Points at a member of this fixture. TearDown resets the engine before the members are
    // destroyed, so the pointer is not used after the hub is gone.
    game->hubConnection = &hub;
    ui->GameManager = game;

    // These counters let a test tell how often an event was raised and also whether it came at
    // once or only after some frames.
    ui->StartGame += [this] { ++startGames; };
    ui->RestartGame += [this] { ++restartGames; };
    ui->BackToMenu += [this] { ++backToMenus; };
  }

  void TearDown() override { engine::Engine::Reset(); }

  static void RunFor(float seconds) {
    // Rounds because a quotient such as 0.45f / 0.05f need not come out as exactly 9.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) {
      engine::Engine::Tick(kFrame);
    }
  }

  // A connection object in the given state (none when `exists` is false).
  void Connection(bool exists, net::HubConnectionState state = net::HubConnectionState::Connected) {
    // Having no connection and having a disconnected one are separate cases for the restart
    // checks, so the flag and the hub's state are set independently.
    game->hasConnection = exists;
    hub.SetState(state);
  }

  // A missing animator gives -1, which fails a comparison with 0 as well as with 1, so an unwired
  // field cannot pass for a trigger that was not fired.
  static int Fired(const engine::Animator* animator, std::string_view trigger) {
    return animator == nullptr ? -1 : animator->TriggerCount(trigger);
  }
  // Counts states started directly by name, which the trigger count does not cover. The animator
  // must not be null.
  static int Played(const engine::Animator* animator, std::string_view state) {
    int n = 0;
    for (const auto& e : animator->history()) {
      n += (e.kind == engine::Animator::Entry::Kind::Play && e.name == state) ? 1 : 0;
    }
    return n;
  }
  static std::string TextOf(const engine::Text* label) {
    return label == nullptr ? "<missing>" : label->text;
  }

  testsupport::FakeHubConnection hub;
  scenes::InterfaceLayout layout;
  screens::UIController* ui = nullptr;
  game::GameManager* game = nullptr;
  audio::SoundController* sound = nullptr;
  engine::GameObject* zumiIdle = nullptr;
  engine::GameObject* house = nullptr;
  engine::GameObject* spruces = nullptr;
  engine::GameObject* firstVopros = nullptr;
  engine::GameObject* runner = nullptr;
  engine::Animator* runnerAnimator = nullptr;
  int startGames = 0;
  int restartGames = 0;
  int backToMenus = 0;
};

}  // namespace screenstest
