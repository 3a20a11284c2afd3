#pragma once
// Scene 1, the Ravadevo: a start group, the Ravadevo itself (the player's points,
// the progress bar, the runners they unlock, the waypoint birds running their jump
// courses, the mascot's welcome, a bird race and a quick quiz) and the AR group
// (the pizza box seen through the camera with the unlocked runners on it).
//
// The AR view's image tracking is the source the app hands over (the camera tracker
// of engine/ar), else the simulated one of engine::ImageTracker: the key T (or
// ImageTracker::Simulated() in tests) puts the pizza box's image in view. The AR
// camera carries a CameraBackground, so a camera's picture is drawn behind the view.

#include <memory>
#include <string_view>

#include "scenes/RavadevoStyle.h"

namespace engine {
class AnimatorController;
class GameObject;
class ImageTracker;
class ImageTrackingSource;
class Scene;
}  // namespace engine
namespace runner {
class JumpFirst;
class JumpSecond;
class LookCamera;
}  // namespace runner

namespace scenes {

class ARModeScript;
class ARUI;
class ARnoviyScript;
class ARzumiScript;
class LoadARbutton;
class MejScene;
class RavaDevoeScript;
class ReturnHomeForAR;
class ShowcaseRooms;
class StartGame;
class YetAnotherARscript;

// Names of the controls and groups (tests tap and find them by name).
struct RavadevoNames {
  static constexpr std::string_view Showcase = "Showcase";
  static constexpr std::string_view Scene1 = "Scene1";
  static constexpr std::string_view Scene2 = "Scene2";
  static constexpr std::string_view Scene3 = "Scene3";
  static constexpr std::string_view GameCamera = "GameCamera";
  static constexpr std::string_view ARCamera = "ARCamera";
  static constexpr std::string_view ARSession = "ARSession";
  static constexpr std::string_view ImageTarget = "ImageTarget";
  static constexpr std::string_view PizzaBoxImage = "PizzaBoxTop";  // the image the tracker looks for
  static constexpr std::string_view ShowcaseWorld = "ShowcaseWorld";
  static constexpr std::string_view RavadevoCanvas = "RavadevoCanvas";
  static constexpr std::string_view RavadevoPanel = "RavadevoPanel";
  static constexpr std::string_view ARCanvas = "ARCanvas";
  // Start group.
  static constexpr std::string_view StartBackPanel = "StartBackPanel";
  static constexpr std::string_view EnterButton = "RavadevoEnterButton";
  static constexpr std::string_view StartHomeButton = "RavadevoStartHomeButton";
  static constexpr std::string_view ExitButton = "RavadevoExitButton";
  // The Ravadevo.
  static constexpr std::string_view GamersRatingPanel = "GamersRatingPanel";
  static constexpr std::string_view ProgressBar = "ProgressBar";
  static constexpr std::string_view HomeButton = "HomeButtonInRavadevo";
  static constexpr std::string_view ARButton = "ARknopochka";
  static constexpr std::string_view BackButton = "RavadevoBackButton";
  static constexpr std::string_view RaceButton = "RaceButton";
  static constexpr std::string_view QuizButton = "QuizButton";
  static constexpr std::string_view WelcomeMenu = "StartRavadevoMenu";
  static constexpr std::string_view OkButton = "RavadevoOkButton";
  static constexpr std::string_view WaveButton = "ZumiWaveButton";
  static constexpr std::string_view Zumi = "Zumi";
  static constexpr std::string_view JumpFirstBird = "JumpFirstBird";
  static constexpr std::string_view JumpSecondBird = "JumpSecondBird";
  static constexpr std::string_view DecorBird1 = "DecorBird1";
  static constexpr std::string_view DecorBird2 = "DecorBird2";
  static constexpr std::string_view QuestionPoint = "QuestionPoint";
  // The AR group.
  static constexpr std::string_view SearchPanel = "SearchPanel";
  static constexpr std::string_view ScanFrame = "ScanFrame";
  static constexpr std::string_view ARWelcomePanel = "ARWelcomePanel";
  static constexpr std::string_view ARBackButton = "ARBackButton";
  static constexpr std::string_view ARReturnButton = "ARReturnButton";
  static constexpr std::string_view ARHomeButton = "ARHomeButton";
  static constexpr std::string_view ARBird = "ARBird";
  // The race and the quick quiz.
  static constexpr std::string_view RaceRoom = "RaceRoom";
  static constexpr std::string_view RaceContent = "RaceContent";
  static constexpr std::string_view RaceBird1 = "RaceBirdYellow";
  static constexpr std::string_view RaceBird2 = "RaceBirdBlue";
  static constexpr std::string_view VictorinePanel = "VictorinePanel";
  static constexpr std::string_view AnswersTable = "AnswersTable";
  static constexpr std::string_view RaceAnswer = "RaceAnswer";  // + 0, 1, 2
  static constexpr std::string_view RatingPanel = "RatingPanel";
  static constexpr std::string_view RatingScore = "RatingScore";
  static constexpr std::string_view RaceAgainButton = "RaceAgainButton";
  static constexpr std::string_view RaceBackButton = "RaceBackButton";
  static constexpr std::string_view RaceCloseButton = "RaceCloseButton";
  static constexpr std::string_view QuizRoom = "QuizRoom";
  static constexpr std::string_view QuizContent = "QuizContent";
  static constexpr std::string_view QuickQuizPanel = "QuickQuizPanel";
  static constexpr std::string_view QuizAnswer = "QuizAnswer";  // + 0, 1, 2
  static constexpr std::string_view QuizBackButton = "QuizBackButton";
  static constexpr std::string_view QuizCloseButton = "QuizCloseButton";
};

// Animation looks of the scene's objects.
struct RavadevoLooks {
  // "Run" (looping), "Jump" for half a second.
  static std::shared_ptr<engine::AnimatorController> Bird();
  // "Idle", "Jump" for half a second.
  static std::shared_ptr<engine::AnimatorController> Runner();
  // The mascot: "Peace", "Drive", "Jump", "Crash", "Turn", "ZumiPoka", with the
  // bird panel's ten triggers.
  static std::shared_ptr<engine::AnimatorController> Mascot();
  // "Empty" and the four bands "From0to100" ... "From400to600", played by name.
  static std::shared_ptr<engine::AnimatorController> ProgressBar();
  // "Start" and "Menu" (trigger "Menu").
  static std::shared_ptr<engine::AnimatorController> Camera();
};

// What the scene builder made, for tests and the app.
struct RavadevoLayout {
  scenes::MejScene* MejScene = nullptr;
  scenes::StartGame* StartGame = nullptr;
  scenes::LoadARbutton* LoadARbutton = nullptr;
  scenes::ReturnHomeForAR* ReturnHomeForAR = nullptr;
  scenes::RavaDevoeScript* RavaDevoeScript = nullptr;
  scenes::ARzumiScript* ARzumiScript = nullptr;
  scenes::ARModeScript* ARModeScript = nullptr;
  scenes::ARUI* ARUI = nullptr;
  scenes::YetAnotherARscript* YetAnotherARscript = nullptr;
  scenes::ARnoviyScript* ARnoviyScript = nullptr;
  scenes::ShowcaseRooms* ShowcaseRooms = nullptr;
  engine::ImageTracker* ImageTracker = nullptr;
  runner::JumpFirst* JumpFirst = nullptr;
  runner::JumpSecond* JumpSecond = nullptr;
  runner::LookCamera* LookCamera = nullptr;
  engine::GameObject* ImageTarget = nullptr;
};

class RavadevoScene {
 public:
  static constexpr int BuildIndex = 1;
  static constexpr std::string_view Name = "Ravadevo";

  // Registers scene 1 with the engine's SceneManager under BuildIndex; the AR view
  // tracks with `tracking` (nullptr: the simulated source).
  static void Register(std::shared_ptr<engine::ImageTrackingSource> tracking = nullptr);
  // Fills the scene being built (what the registered builder does).
  static RavadevoLayout Build(engine::Scene& scene,
                              std::shared_ptr<engine::ImageTrackingSource> tracking = nullptr);
};

}  // namespace scenes
