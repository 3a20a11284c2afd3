#pragma once
// A fresh launch for the showcase tests: engine, prefs, the birds' shared speeds,
// the AR runner display's arming, the simulated image tracking and the game state.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ImageTracker.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "runner/Stats.h"
#include "scenes/ARzumiScript.h"
#include "shared/Statistic.h"

namespace showcasetest {

inline void FreshLaunch() {
  engine::Engine::Reset();
  engine::Prefs::OpenInMemory();
  engine::AudioBackend::UseNull();
  engine::Log::Clear();
  engine::Random::Seed(7);
}

class ShowcaseTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshLaunch(); }
  void TearDown() override { FreshLaunch(); }

  static void Frames(int count, float dt = 0.1f) {
    for (int i = 0; i < count; ++i) {
      engine::Engine::Tick(dt);
    }
  }
  // Steps `seconds` of game time in frames of dt (the last frame may be shorter).
  static void RunFor(float seconds, float dt = 0.05f) {
    while (seconds > 1e-6f) {
      const float step = seconds < dt ? seconds : dt;
      engine::Engine::Tick(step);
      seconds -= step;
    }
  }

  static engine::Animator& AnimatorOn(engine::GameObject& object) {
    return object.AddComponent<engine::Animator>();
  }
  static bool Played(const engine::Animator& animator, std::string_view state) {
    for (const auto& entry : animator.history()) {
      if (entry.kind == engine::Animator::Entry::Kind::Play && entry.name == state) return true;
    }
    return false;
  }
  static int PlayCount(const engine::Animator& animator, std::string_view state) {
    int count = 0;
    for (const auto& entry : animator.history()) {
      if (entry.kind == engine::Animator::Entry::Kind::Play && entry.name == state) ++count;
    }
    return count;
  }
};

}  // namespace showcasetest
