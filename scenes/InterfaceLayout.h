#pragma once
// Scene 0's interface, built in code: thirteen canvases with every panel, text,
// button, input field, toggle, slider and canvas group of the screens, each
// object named as the screen controller's field it fills, the panels' animators
// with their "on"/"off" looks, and every button bound to its operation.
//
// Rects are in the portrait reference resolution (1080 x 1920, y down); every
// layout number and colour is in InterfaceStyle.h, a table per screen. The
// screens are built in Interface*Screen(s).cpp, their buttons bound in
// InterfaceBindings.cpp, the looks made in InterfaceLooks.cpp.
//
// What the scene still assigns afterwards (MainScene):
//   UIController->GameManager, ->Quiz, ->SoundController, ->WebService;
//   UIController->ZumiIdle, ->RunnerZumi, ->House, ->Spruces, ->FirstVoprosTrigger (the track's);
//   SoundController->SoundOn / ->SoundOff = SoundOn / SoundOff, ->Canvases = LockedCanvases;
//   the QuizView's elements from the fields below.
// Buttons bound to the game controller (watch a video, close the video, retry,
// reconnect, the winner form's send/edit/confirm, the top-ten refresh, the rate
// prompt's answer) reach it through UIController->GameManager when tapped.

#include <array>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "scenes/InterfaceStyle.h"

namespace engine {
class AnimatorController;
class Animator;
class Button;
class CanvasGroup;
class GameObject;
class Slider;
class Text;
}  // namespace engine
namespace localisation {
class LangSystem;
}
namespace screens {
class RefreshButton;
class UIController;
}  // namespace screens

namespace scenes {

// Sorting orders of the thirteen canvases, bottom first.
enum class InterfaceCanvas : int {
  VictorineZone = 10,
  StartBack = 20,
  ScoreZone = 30,
  Top10 = 40,
  Info = 41,
  Language = 42,
  Attempts = 50,
  Ocenka = 51,
  Pobeda = 52,
  Video = 60,
  Privet = 70,
  WrongVersion = 71,
  Server = 80,
};

// Names of the controls that carry no field of their own (tests tap them by name).
struct InterfaceNames {
  static constexpr std::string_view PlayButton = "PlayButton";
  static constexpr std::string_view MoreButton = "MoreButton";
  static constexpr std::string_view Drawer = "Drawer";
  static constexpr std::string_view RatingButton = "RatingButton";
  static constexpr std::string_view InfoButton = "InfoButton";
  static constexpr std::string_view LanguageButton = "LanguageButton";
  static constexpr std::string_view RavadevoButton = "RavadevoButton";
  static constexpr std::string_view ARButton = "ARButton";
  static constexpr std::string_view SoundOn = "SoundOn";
  static constexpr std::string_view SoundOff = "SoundOff";
  static constexpr std::string_view RestartButton = "RestartButton";
  static constexpr std::string_view HomeButton = "HomeButton";
  static constexpr std::string_view RefreshButton = "RefreshButton";
  static constexpr std::string_view RefreshCaption = "RefreshCaption";
  static constexpr std::string_view Top10CloseButton = "Top10CloseButton";
  static constexpr std::string_view GoodOcenkaButton = "GoodOcenkaButton";
  static constexpr std::string_view BadOcenkaButton = "BadOcenkaButton";
  static constexpr std::string_view SendButtonFirst = "SendButtonFirst";
  static constexpr std::string_view SendPobedaCloseButton = "SendPobedaCloseButton";
  static constexpr std::string_view PoliticButton = "PoliticButton";
  static constexpr std::string_view PravkaButton = "PravkaButton";
  static constexpr std::string_view SendButton = "SendButton";
  static constexpr std::string_view AttemptsCloseButton = "AttemptsCloseButton";
  static constexpr std::string_view PrivetFirstButton = "PrivetFirstButton";
  static constexpr std::string_view RussianButton = "RussianButton";
  static constexpr std::string_view EnglishButton = "EnglishButton";
  static constexpr std::string_view LanguageOkButton = "LanguageOkButton";
  static constexpr std::string_view RulesButton = "RulesButton";
  static constexpr std::string_view InfoCloseButton = "InfoCloseButton";
  static constexpr std::string_view RulesOkButton = "RulesOkButton";
  static constexpr std::string_view RetryButton = "RetryButton";
  static constexpr std::string_view BlockCanvasButton = "BlockCanvasButton";
  static constexpr std::string_view InStoreButton = "InStoreButton";
  static constexpr std::string_view WrongVersionCloseButton = "WrongVersionCloseButton";
  static constexpr std::string_view NoAdsMark = "NoAdsMark";
  static constexpr std::string_view NameMark = "NameMark";
  static constexpr std::string_view TownMark = "TownMark";
  static constexpr std::string_view NumberMark = "NumberMark";
  static constexpr std::string_view PolicityMark = "PolicityMark";
  static constexpr std::string_view QuestionText = "QuestionText";
  static constexpr std::string_view TextTable = "TextTable";
  static constexpr std::string_view TimeBar = "TimeBar";
  static constexpr std::string_view RewardVideo = "RewardVideo";
};

struct InterfaceLayout {
  screens::UIController* UIController = nullptr;
  screens::RefreshButton* RefreshButton = nullptr;

  // For the sound controller.
  engine::GameObject* SoundOn = nullptr;
  engine::GameObject* SoundOff = nullptr;
  std::array<engine::CanvasGroup*, 13> LockedCanvases{};

  // For the quiz view.
  engine::Text* QuestionText = nullptr;
  std::array<engine::Text*, 3> Answer{};
  std::array<engine::Button*, 3> AnswerButton{};
  engine::GameObject* TextTable = nullptr;
  engine::Slider* Timer = nullptr;
  engine::Animator* VictorineZone = nullptr;

  engine::GameObject* MainCamera = nullptr;  // the camera with its animator (menu and run views)
};

// A panel look's pauses: `showDelay` keeps a shown panel hidden (state "Wait") before
// it fades in; `hideHold` keeps a hidden panel on screen (state "Hold") before it fades out.
struct PanelTiming {
  float showDelay = 0.0f;
  float hideHold = 0.0f;
};

// Panel looks. A panel is "Hidden" at first (or "Shown" when it starts on
// screen); its show trigger fades it in ("On", then "Shown"), its hide trigger
// fades it out ("Off"). Marks are extra triggers that pass through a short
// state named "Mark" + trigger and come back to "Shown".
std::shared_ptr<engine::AnimatorController> PanelLook(std::string_view showTrigger = "on",
                                                      std::string_view hideTrigger = "off",
                                                      bool startsShown = false,
                                                      std::initializer_list<std::string_view> marks = {},
                                                      PanelTiming timing = {});
// The camera's states: "Menu" (looking at the idle runner), "Start" (behind the
// runner), "MainCameraBlaBla" (the restart swing into "Start") and
// "ToHomeCamera" (the swing back into "Menu"); triggers "Menu" and "Start".
std::shared_ptr<engine::AnimatorController> CameraLook();

// Builds the interface into the scene being built (or the active scene).
// `langSystem` serves the language panel's two choices; it may be null in tests.
InterfaceLayout BuildInterfaceLayout(localisation::LangSystem* langSystem = nullptr);

}  // namespace scenes
