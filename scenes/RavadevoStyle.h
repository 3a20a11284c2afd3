#pragma once
// Every layout number and colour of scene 1, the Ravadevo: the world's numbers, then
// one table per group of its interface with the rectangle (and colour or type size)
// of each thing in it. Interface rects are in the portrait reference resolution
// (1080 x 1920, y down), relative to the parent named in the comment; the palette
// and the type sizes are scene 0's (InterfaceStyle).

#include "engine/Color.h"
#include "engine/Vector3.h"
#include "scenes/InterfaceStyle.h"

namespace scenes {

// The world and the AR box: world units, y up.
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
  static constexpr float FirstBirdReach = 7.0f;  // the first bird's course runs from -reach to +reach
  static constexpr float FirstBirdRowZ = 0.0f;   // the runners' row
  static constexpr float FirstBirdBackZ = 2.5f;  // the way back, over three hurdles
  static constexpr float FirstBirdEndZ = 1.2f;   // where the way back ends, short of the row
  static constexpr float HurdleX[3] = {4.0f, 0.0f, -4.0f};
  static constexpr engine::Vector3 HurdleSize{0.15f, 0.5f, 0.9f};
  static constexpr float SecondBirdMinX = -8.0f;
  static constexpr float SecondBirdMaxX = 8.0f;
  static constexpr float SecondBirdFrontZ = -2.5f;
  static constexpr float SecondBirdBackZ = 4.5f;
  static constexpr float SecondBirdEndShort = 1.0f;  // the lap ends this short of its start
  static constexpr int FirstBirdWayPoints = 40;
  static constexpr int SecondBirdWayPoints = 30;
  static constexpr engine::Vector3 ZoneSize{0.5f, 1.0f, 1.2f};  // a jump or dash zone on a course
  static constexpr engine::Vector3 DecorCentre1{0.0f, 4.5f, 1.0f};
  static constexpr engine::Vector3 DecorCentre2{0.0f, 6.0f, 1.5f};
  // A decor bird's ring: its radii across and deep, its points per lap and its laps.
  struct Ring {
    float radiusX;
    float radiusZ;
    int count;
    int laps;
  };
  static constexpr Ring DecorRing1{7.0f, 4.0f, 16, 3};
  static constexpr Ring DecorRing2{9.0f, 5.0f, 16, 3};
  static constexpr engine::Vector3 ZumiPosition{-6.8f, 0.7f, -1.0f};
  static constexpr engine::Vector3 ZumiSize{1.0f, 1.4f, 1.0f};
  static constexpr engine::Vector3 QuestionPointPosition{0.0f, 2.6f, -2.5f};
  static constexpr engine::Vector3 QuestionPointSize{0.4f, 0.4f, 0.4f};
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
  static constexpr engine::Vector3 ARBirdSize{0.3f, 0.3f, 0.3f};
  static constexpr int ARBirdPasses = 12;  // to and fro, then round again
  // The race.
  static constexpr float RaceStartX = -6.0f;
  static constexpr float RaceFinishX = 6.0f;
  static constexpr int RaceSteps = 12;
  static constexpr float RaceLane1Z = 7.0f;  // far up the view, above the quiz panel
  static constexpr float RaceLane2Z = 8.6f;
  static constexpr float RaceLaneOverhang = 1.0f;  // a lane runs this much longer than the course
  static constexpr float RaceLaneHeight = 0.04f;
  static constexpr float RaceLaneWidth = 0.8f;
  static constexpr float FinishLineThickness = 0.15f;
  static constexpr float FinishLineHeight = 0.1f;
  static constexpr float FinishLineOverhang = 1.0f;  // beyond the two lanes' middles
  // Canvases, bottom first.
  static constexpr int StartCanvasOrder = 10;
  static constexpr int RavadevoCanvasOrder = 10;
  static constexpr int ARCanvasOrder = 20;
  static constexpr int RaceCanvasOrder = 30;
  static constexpr int QuizCanvasOrder = 40;
};

// The start group: the title, what the points unlock, and the way in.
struct RavadevoStartStyle : InterfaceStyle {
  static constexpr BoxStyle Back{FullScreen, Backdrop};
  static constexpr LabelStyle Title{{60, 260, 960, 160}, 96, Accent};
  static constexpr LabelStyle Tagline{{90, 450, 900, 240}, HeadingSize, Light};
  static constexpr LabelStyle Bands{{140, 740, 800, 340}, BodySize, AccentSoft};
  static constexpr BoxStyle Enter{{190, 1250, 700, 190}, Accent};
  static constexpr TextStyle EnterCaption{ButtonSize + 8, Light};
  static constexpr BoxStyle Home{{190, 1490, 335, 150}, CardDark};
  static constexpr BoxStyle Exit{{555, 1490, 335, 150}, CardDark};
  static constexpr TextStyle SmallCaption{ButtonSize - 8, Light};  // the home and quit buttons'
};

// The Ravadevo's interface: the points card, the progress bar, the buttons and the
// mascot's welcome.
struct RavadevoPanelStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{FullScreen, engine::Color::clear()};
  static constexpr BoxStyle PointsCard{{60, 60, 960, 350}, CardDark};
  // In the points card.
  static constexpr LabelStyle RatingCaption{{40, 20, 880, 60}, BodySize, AccentSoft};
  static constexpr LabelStyle Points{{40, 80, 880, 130}, BigValueSize, Light};
  static constexpr BoxStyle ProgressBack{{40, 230, 880, 44}, Round};
  static constexpr BoxStyle Progress{{40, 230, 880, 44}, Accent};
  // A tick under each band's end, a quarter of the bar apart, right-aligned to it.
  static constexpr LabelStyle Tick{{0, 282, 100, 50}, SmallSize, Light};
  static constexpr float TickShare = 0.25f;
  static constexpr BoxStyle AssembleCard{{60, 1330, 960, 250}, CardDark};
  static constexpr LabelStyle Assemble{{40, 20, 880, 210}, BodySize, Light};  // in its card
  static constexpr BoxStyle Back{{60, 440, 130, 120}, CardDark};
  static constexpr TextStyle BackIcon{IconSize + 8, Light};
  // The home and AR buttons, side by side at the bottom.
  static constexpr float SideButtonY = 1620;
  static constexpr float SideButtonWidth = 300;
  static constexpr float SideButtonHeight = 210;
  static constexpr BoxStyle Home{{60, SideButtonY, SideButtonWidth, SideButtonHeight}, CardDark};
  static constexpr TextStyle HomeCaption{ButtonSize - 6, Light};
  static constexpr BoxStyle AR{{720, SideButtonY, SideButtonWidth, SideButtonHeight}, Accent};
  static constexpr TextStyle ARCaption{ButtonSize + 10, Light};
  // The race and the quick quiz, one above the other between them.
  static constexpr BoxStyle Race{{390, 1620, 300, 100}, Good};
  static constexpr BoxStyle Quiz{{390, 1730, 300, 100}, Good};
  static constexpr TextStyle RoomCaption{BodySize, Light};
  // The mascot's welcome.
  static constexpr BoxStyle Welcome{{90, 600, 900, 690}, Card};
  static constexpr LabelStyle Hello{{40, 30, 820, 90}, TitleSize, Accent};
  static constexpr LabelStyle HelloText{{40, 140, 820, 300}, BodySize, Ink};
  static constexpr BoxStyle Wave{{40, 480, 170, 170}, AccentSoft};
  static constexpr TextStyle WaveIcon{IconSize, Light};
  static constexpr BoxStyle Ok{{260, 490, 600, 150}, Accent};
  static constexpr TextStyle OkCaption{ButtonSize, Light};
};

// The AR group's interface: the welcome, the scanning frame, the search card and the
// three ways out.
struct RavadevoARStyle : InterfaceStyle {
  static constexpr BoxStyle Welcome{{60, 120, 960, 620}, Card};
  static constexpr LabelStyle WelcomeText{{40, 30, 880, 560}, BodySize, Ink};
  // Four corners around the middle of the view.
  static constexpr LayoutRect ScanFrame{240, 760, 600, 460};
  static constexpr float CornerSide = 80;
  static constexpr float CornerFarX = 520;  // ScanFrame's width less a corner
  static constexpr float CornerFarY = 380;
  static constexpr engine::Color CornerColor = AccentSoft;
  static constexpr BoxStyle Search{{60, 1250, 960, 300}, CardDark};
  static constexpr LabelStyle SearchText{{40, 20, 880, 170}, HeadingSize - 6, Light};
  static constexpr LabelStyle SearchHint{{40, 200, 880, 80}, SmallSize, AccentSoft};
  static constexpr BoxStyle Back{{60, 1620, 300, 210}, CardDark};
  static constexpr TextStyle BackCaption{ButtonSize - 8, Light};
  static constexpr BoxStyle Return{{390, 1620, 300, 210}, CardDark};
  static constexpr TextStyle ReturnCaption{BodySize, Light};
  static constexpr BoxStyle Home{{720, 1620, 300, 210}, Accent};
  static constexpr TextStyle HomeCaption{ButtonSize - 8, Light};
};

// The bird race's interface (ShowcaseRooms): its quiz, the result and the way out.
struct RavadevoRaceStyle : InterfaceStyle {
  static constexpr BoxStyle Quiz{{60, 1040, 960, 820}, Card};
  // In the quiz.
  static constexpr LabelStyle Task{{40, 20, 880, 80}, SmallSize, InkSoft};
  static constexpr LabelStyle Question{{40, 100, 880, 200}, HeadingSize - 4, Ink};
  static constexpr LayoutRect Answers{40, 320, 880, 470};
  // In the answers: the first; the others AnswerStep below the one before.
  static constexpr BoxStyle FirstAnswer{{0, 0, 880, 140}, CardDark};
  static constexpr float AnswerStep = 160;
  static constexpr TextStyle AnswerText{BodySize, Light};
  static constexpr BoxStyle Result{{90, 480, 900, 760}, Card};
  // In the result.
  static constexpr LabelStyle ScoreCaption{{40, 40, 820, 80}, HeadingSize, InkSoft};
  static constexpr LabelStyle Score{{40, 130, 820, 180}, BigValueSize, Accent};
  static constexpr LabelStyle Outcome{{40, 330, 820, 120}, BodySize, Ink};
  static constexpr BoxStyle Again{{40, 520, 400, 160}, Accent};
  static constexpr BoxStyle Back{{460, 520, 400, 160}, CardDark};
  static constexpr TextStyle ResultCaption{ButtonSize - 8, Light};
  static constexpr BoxStyle Close{{930, 60, 110, 110}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
};

// The quick quiz's panel (ShowcaseRooms).
struct RavadevoQuizStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{{60, 620, 960, 1240}, Card};
  // In the panel.
  static constexpr LabelStyle Title{{40, 30, 880, 80}, HeadingSize, Accent};
  static constexpr LabelStyle Question{{40, 130, 880, 260}, HeadingSize - 4, Ink};
  // The first answer; the others AnswerStep below the one before.
  static constexpr BoxStyle FirstAnswer{{40, 420, 880, 150}, CardDark};
  static constexpr float AnswerStep = 170;
  static constexpr TextStyle AnswerText{BodySize, Light};
  static constexpr LabelStyle RunHint{{40, 930, 880, 80}, HeadingSize, Good};
  static constexpr BoxStyle Back{{230, 1040, 500, 160}, Accent};
  static constexpr TextStyle BackCaption{ButtonSize - 4, Light};
  static constexpr BoxStyle Close{{830, 20, 110, 110}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
};

}  // namespace scenes
