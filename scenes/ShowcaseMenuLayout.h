#pragma once
// The showcase's pieces of scene 0, added by MainScene after the interface:
//  - "ZumiSky": two decor birds flying their courses over the menu, kept across
//    scene loads and shown only while scene 0 is active (DontDestroy and
//    EnableScenScript); made once per program, later loads of scene 0 find it;
//  - "SceneBinder": the binder that hands the screen controller its canvas groups
//    and panel animators when it starts (ScroptWithGamoobjects);
//  - "CanvasRavadevoGuide": the Ravadevo's instruction screen (Scene1): a "?"
//    beside the drawer's Ravadevo button opens it; its button shows the loading
//    screen and loads scene 1 at once.
// Scene 0 has no jumping bird, so the shared bird speeds go back to rest here.

#include <string_view>

namespace engine {
class GameObject;
}
namespace runner {
class AIMoveFirstBird;
class AIMoveSecondBird;
}  // namespace runner
namespace screens {
class UIController;
}

namespace scenes {

class EnableScenScript;
class Scene1;
class ScroptWithGamoobjects;

struct ShowcaseMenuNames {
  static constexpr std::string_view Sky = "ZumiSky";
  static constexpr std::string_view Staff = "AllTheStaff";
  static constexpr std::string_view Binder = "SceneBinder";
  static constexpr std::string_view GuideCanvas = "CanvasRavadevoGuide";
  static constexpr std::string_view GuideButton = "RavadevoGuideButton";  // the instruction screen's StartP
  static constexpr std::string_view Instruct = "RavadevoInstruct";
  static constexpr std::string_view GoButton = "RavadevoGoButton";
  static constexpr std::string_view CloseButton = "RavadevoInstructClose";
  static constexpr std::string_view LoadScreen = "RavadevoLoadScreen";
  static constexpr std::string_view SkyBird1 = "SkyBird1";
  static constexpr std::string_view SkyBird2 = "SkyBird2";
};

struct ShowcaseMenuLayout {
  scenes::EnableScenScript* EnableScenScript = nullptr;  // the one kept across loads
  scenes::ScroptWithGamoobjects* ScroptWithGamoobjects = nullptr;
  scenes::Scene1* Scene1 = nullptr;
  runner::AIMoveFirstBird* SkyBird1 = nullptr;
  runner::AIMoveSecondBird* SkyBird2 = nullptr;
};

// Call inside scene 0's builder, after BuildInterfaceLayout (it reads the screen
// controller's panel fields and places the "?" by the drawer).
ShowcaseMenuLayout BuildShowcaseMenuLayout(screens::UIController& ui);

}  // namespace scenes
