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

#include "engine/Vector3.h"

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

// Every layout number of the scene in one place; world units, y up.
struct RavadevoNumbers {
  static constexpr engine::Vector3 CameraPosition{0.0f, 6.5f, -15.0f};
  static constexpr engine::Vector3 CameraLookAt{0.0f, 0.8f, 1.0f};
  static constexpr engine::Vector3 ARCameraPosition{0.0f, 8.0f, -10.5f};
  static constexpr engine::Vector3 ARCameraLookAt{0.0f, 0.6f, -0.8f};
  static constexpr engine::Vector3 GroundSize{30.0f, 0.2f, 20.0f};
  // The four runners stand in a row (an object at a runner's feet); the first bird
  // hops over each of them.
  static constexpr float RunnerX[4] = {-4.5f, -1.5f, 1.5f, 4.5f};  // green, blue, yellow, red
  static constexpr engine::Vector3 RunnerSize{0.6f, 1.2f, 0.6f};
  static constexpr float RunnerYaw = 180.0f;  // facing the camera
  static constexpr float BirdHeight = 0.3f;   // a bird's centre above the ground
  static constexpr engine::Vector3 BirdSize{0.6f, 0.6f, 0.6f};
  static constexpr float BirdRadius = 0.3f;
  static constexpr float HopApex = 1.05f;        // above BirdHeight: the bird's feet brush a runner's head
  static constexpr float HopHalfLength = 0.9f;   // take-off and landing before and after an apex
  static constexpr float FirstBirdRowZ = 0.0f;   // the runners' row
  static constexpr float FirstBirdBackZ = 2.5f;  // the way back, over three hurdles
  static constexpr float HurdleX[3] = {4.0f, 0.0f, -4.0f};
  static constexpr engine::Vector3 HurdleSize{0.15f, 0.5f, 0.9f};
  static constexpr float SecondBirdMinX = -8.0f;
  static constexpr float SecondBirdMaxX = 8.0f;
  static constexpr float SecondBirdFrontZ = -2.5f;
  static constexpr float SecondBirdBackZ = 4.5f;
  static constexpr int FirstBirdWayPoints = 40;
  static constexpr int SecondBirdWayPoints = 30;
  static constexpr engine::Vector3 DecorCentre1{0.0f, 4.5f, 1.0f};
  static constexpr engine::Vector3 DecorCentre2{0.0f, 6.0f, 1.5f};
  static constexpr engine::Vector3 ZumiPosition{-6.8f, 0.7f, -1.0f};
  static constexpr engine::Vector3 ZumiSize{1.0f, 1.4f, 1.0f};
  static constexpr engine::Vector3 QuestionPointPosition{0.0f, 2.6f, -2.5f};
  // The AR box and its runners.
  // A box, not a slab: the runners stand on its lid in two rows, the total's at the
  // back, the best run's in front.
  static constexpr engine::Vector3 PizzaBoxSize{4.4f, 0.5f, 4.4f};
  static constexpr engine::Vector3 ARRunnerSize{0.8f, 1.4f, 0.8f};
  static constexpr float ARRunnerX[4] = {-1.65f, -0.55f, 0.55f, 1.65f};
  static constexpr float OnBoxRunnerZ = 0.0f;  // under the bird's course
  static constexpr float BestRunnerZ = -1.2f;
  static constexpr float ARBirdHeight = 1.5f;  // brushing the heads of the runners on the box
  static constexpr float ARBirdReach = 2.4f;
  // The race.
  static constexpr float RaceStartX = -6.0f;
  static constexpr float RaceFinishX = 6.0f;
  static constexpr int RaceSteps = 12;
  static constexpr float RaceLane1Z = 7.0f;  // far up the view, above the quiz panel
  static constexpr float RaceLane2Z = 8.6f;
  // Canvases, bottom first.
  static constexpr int StartCanvasOrder = 10;
  static constexpr int RavadevoCanvasOrder = 10;
  static constexpr int ARCanvasOrder = 20;
  static constexpr int RaceCanvasOrder = 30;
  static constexpr int QuizCanvasOrder = 40;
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
