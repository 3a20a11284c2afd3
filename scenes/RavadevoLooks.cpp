// The animation looks of scene 1's objects.
#include <memory>
#include <string>
#include <utility>

#include "engine/AnimatorController.h"
#include "scenes/RavadevoScene.h"

namespace scenes {

using engine::AnimatorController;
using engine::AnimatorPose;

namespace {

constexpr AnimatorPose kStill{};
constexpr AnimatorPose kUp{1.0f, {0.0f, -40.0f}, 1.0f, true};  // a hop: up on the screen
constexpr AnimatorPose kSquash{1.0f, {}, 0.9f, true};

}  // namespace

std::shared_ptr<AnimatorController> RavadevoLooks::Bird() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState("Run", 0.4f, {}, kStill, kSquash, true);
  // "Jump" names "Run" as the state that follows, so the bird goes back to its looping run after a
  // hop.
  look->AddState("Jump", 0.5f, "Run", kUp, kStill);
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::Runner() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState("Idle", 0.0f, {}, kStill, kStill);
  look->AddState("Jump", 0.5f, "Idle", kUp, kStill);
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::Mascot() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState("Peace", 1.2f, {}, kStill, kSquash, true);
  look->AddState("Drive", 0.3f, {}, kStill, kSquash, true);
  look->AddState("Jump", 0.6f, "Peace", kUp, kStill);
  // Names no following state, unlike "Jump" and "Turn", so leaving the crash takes a trigger such
  // as "CrashOff".
  look->AddState("Crash", 0.8f, {}, kSquash, AnimatorPose{0.6f, {}, 0.8f, true});
  look->AddState("Turn", 0.8f, "Peace", kStill, kStill);
  // No trigger in the table below leads here; MejScene::OK_button plays this state by name.
  look->AddState("ZumiPoka", 1.0f, "Peace", kStill, AnimatorPose{0.0f, {}, 0.6f, true});
  // Each "Off" trigger leads to "Peace", so switching any action off returns the mascot to its
  // resting loop.
  const std::pair<const char*, const char*> triggers[] = {
      {"PeaceOn", "Peace"}, {"PeaceOff", "Peace"}, {"DriveOn", "Drive"}, {"DriveOff", "Peace"},
      {"JumpOn", "Jump"},   {"JumpOff", "Peace"},  {"CrashOn", "Crash"}, {"CrashOff", "Peace"},
      {"TurnOn", "Turn"},   {"TurnOff", "Peace"},
  };
  for (const auto& [trigger, state] : triggers) look->AddAnyStateTransition(trigger, state);
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::ProgressBar() {
  auto look = std::make_shared<AnimatorController>();
  // SpanOf does not list this name, so the bar stays at zero while the state is current.
  look->AddState("Empty", 0.0f, {}, kStill, kStill);
  for (const char* band : {"From0to100", "From100to200", "From200to400", "From400to600"}) {
    look->AddState(band, 1.2f, {}, kStill, kStill);
  }
  return look;
}

std::shared_ptr<AnimatorController> RavadevoLooks::Camera() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState("Start", 0.0f, {}, kStill, kStill);
  look->AddState("Menu", 0.0f, {}, kStill, kStill);
  // The trigger and the state it leads to share one name.
  look->AddAnyStateTransition("Menu", "Menu");
  return look;
}

}  // namespace scenes
