// The looks of scene 0's panels, marks, loading indicator and camera.
#include <string>

#include "engine/AnimatorController.h"
#include "scenes/CameraRig.h"
#include "scenes/InterfaceBuilder.h"
#include "scenes/InterfaceLayout.h"

namespace scenes {

using engine::AnimatorController;
using engine::AnimatorPose;
using S = InterfaceStyle;

namespace {

constexpr AnimatorPose kHiddenPose{0.0f, {}, 1.0f, false};
constexpr AnimatorPose kShownPose{1.0f, {}, 1.0f, true};
constexpr AnimatorPose kEnterPose{0.0f, {0.0f, 60.0f}, 0.96f, true};  // fades in rising a little
constexpr AnimatorPose kLeavePose{0.0f, {0.0f, 60.0f}, 0.96f, true};
constexpr AnimatorPose kMarkFadedPose{0.35f, {}, 1.0f, true};
constexpr AnimatorPose kPulseLowPose{0.3f, {}, 0.85f, true};
constexpr AnimatorPose kPulseHighPose{1.0f, {}, 1.1f, true};
constexpr float kPulseSeconds = 1.2f;
constexpr float kCameraSwingSeconds = 1.0f;

}  // namespace

std::shared_ptr<AnimatorController> PanelLook(std::string_view showTrigger, std::string_view hideTrigger,
                                              bool startsShown, std::initializer_list<std::string_view> marks,
                                              PanelTiming timing) {
  const float fade = S::PanelFadeSeconds;
  auto look = std::make_shared<AnimatorController>();
  look->AddState("Hidden", 0.0f, {}, kHiddenPose, kHiddenPose);
  look->AddState("On", fade, "Shown", kEnterPose, kShownPose);
  look->AddState("on", fade, "Shown", kEnterPose, kShownPose);  // for Play("on")
  look->AddState("Shown", 0.0f, {}, kShownPose, kShownPose);
  look->AddState("Off", fade, "Hidden", kShownPose, kLeavePose);
  look->SetDefaultState(startsShown ? "Shown" : "Hidden");
  const std::string show(showTrigger);
  const std::string hide(hideTrigger);
  // Showing a panel that is on screen (or hiding one that is not) changes nothing.
  const std::string entry = timing.showDelay > 0.0f ? "Wait" : "On";
  const std::string exit = timing.hideHold > 0.0f ? "Hold" : "Off";
  if (timing.showDelay > 0.0f) {
    // Still hidden (and out of reach) for a moment, then the usual entrance.
    look->AddState("Wait", timing.showDelay, "On", kHiddenPose, kHiddenPose);
    look->AddTransition("Wait", hide, "Hidden");
  }
  if (timing.hideHold > 0.0f) {
    // Stays as it is for a moment, then the usual exit.
    look->AddState("Hold", timing.hideHold, "Off", kShownPose, kShownPose);
    look->AddTransition("Hold", show, "Shown");
  }
  look->AddTransition("Hidden", show, entry).AddTransition("Off", show, "On");
  for (const char* shown : {"On", "on", "Shown"}) {
    look->AddTransition(shown, hide, exit);
  }
  for (std::string_view mark : marks) {
    const std::string state = "Mark" + std::string(mark);
    look->AddState(state, 0.0f, "Shown", kShownPose, kShownPose);
    look->AddAnyStateTransition(std::string(mark), state);
  }
  return look;
}

std::shared_ptr<AnimatorController> CameraLook() {
  auto look = std::make_shared<AnimatorController>();
  const AnimatorPose still{};
  // The run's start fires "Menu" (the camera leaves the menu) and its end fires
  // "Start"; both keep the camera behind the runner until "ToHomeCamera" brings
  // it back in front of the idle bird.
  look->AddState(CameraRig::HomeState, 0.0f, {}, still, still);
  look->AddState(CameraRig::RunState, 0.0f, {}, still, still);
  look->AddState("MainCameraBlaBla", kCameraSwingSeconds, CameraRig::RunState, still, still);
  look->AddState("ToHomeCamera", kCameraSwingSeconds, CameraRig::HomeState, still, still);
  look->AddAnyStateTransition("Menu", CameraRig::RunState)
      .AddAnyStateTransition("Start", CameraRig::RunState);
  return look;
}

namespace build {

std::shared_ptr<AnimatorController> MenuLook() {
  auto look = PanelLook("on", "off", /*startsShown=*/true);
  look->AddState("Drawer", 0.0f, {}, kShownPose, kShownPose);
  for (const char* shown : {"On", "on", "Shown"}) {
    look->AddTransition(shown, "ButtonOn", "Drawer");
  }
  look->AddTransition("Drawer", "ButtonOff", "Shown").AddTransition("Drawer", "off", "Off");
  return look;
}

std::shared_ptr<AnimatorController> MarkLook() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState("Hidden", 0.0f, {}, kHiddenPose, kHiddenPose);
  look->AddState("Flash", S::MarkSeconds, "Hidden", kShownPose, kMarkFadedPose);
  look->AddAnyStateTransition("on", "Flash");
  return look;
}

std::shared_ptr<AnimatorController> PulseLook() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState("Pulse", kPulseSeconds, {}, kPulseLowPose, kPulseHighPose, true);
  return look;
}

}  // namespace build

}  // namespace scenes
