#pragma once
// The screens of scene 0's interface, one builder per screen (or group of
// screens). Each places its objects, fills the screen controller's fields and
// hands back the buttons it made in InterfaceButtons; BindInterface
// (InterfaceBindings.cpp) then binds every one of them to its operation.

#include <string>
#include <vector>

#include "scenes/InterfaceLayout.h"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

namespace scenes {

struct InterfaceButtons {
  // The menu and its drawer.
  engine::Button* pobeda = nullptr;
  engine::Button* play = nullptr;
  engine::Button* more = nullptr;
  engine::Button* rating = nullptr;
  engine::Button* info = nullptr;
  engine::Button* language = nullptr;
  engine::Button* soundOn = nullptr;
  engine::Button* soundOff = nullptr;
  engine::Button* ravadevo = nullptr;
  engine::Button* ar = nullptr;
  // A run's end.
  engine::Button* restart = nullptr;
  engine::Button* home = nullptr;
  // The top ten.
  engine::Button* refresh = nullptr;
  engine::Button* top10Close = nullptr;
  // Info and rules.
  engine::Button* rules = nullptr;
  engine::Button* infoClose = nullptr;
  engine::Button* rulesOk = nullptr;
  enum class Network { VK, Telegram, Instagram };
  struct MemberLink {
    engine::Button* button;
    Network network;
    std::string member;
  };
  std::vector<MemberLink> memberLinks;
  struct OrganisationLink {
    engine::Button* button;
    std::string key;
  };
  std::vector<OrganisationLink> organisationLinks;
  // The language panel.
  engine::Button* russian = nullptr;
  engine::Button* english = nullptr;
  engine::Button* languageOk = nullptr;
  // Out of attempts.
  engine::Button* watchAdd = nullptr;
  engine::Button* attemptsClose = nullptr;
  // The rate prompt.
  engine::Button* goodOcenka = nullptr;
  engine::Button* badOcenka = nullptr;
  // The winner's form.
  engine::Button* policy = nullptr;
  engine::Button* sendFirst = nullptr;
  engine::Button* sendPobedaClose = nullptr;
  engine::Button* pravka = nullptr;
  engine::Button* send = nullptr;
  // The reward video, the greeting, the version check.
  engine::Button* closeAdd = nullptr;
  engine::Button* privetFirst = nullptr;
  engine::Button* inStore = nullptr;
  engine::Button* wrongVersionClose = nullptr;
  // The connection.
  engine::Button* blockCanvas = nullptr;
  engine::Button* retry = nullptr;
  engine::Button* reconnect = nullptr;
};

// InterfaceRunScreens.cpp
void BuildQuizZone(screens::UIController& ui, InterfaceLayout& out);
void BuildResults(screens::UIController& ui, InterfaceButtons& buttons);
// InterfaceMenuScreens.cpp
void BuildMenu(screens::UIController& ui, InterfaceLayout& out, InterfaceButtons& buttons);
void BuildTop10(screens::UIController& ui, InterfaceLayout& out, InterfaceButtons& buttons,
                engine::CanvasGroup** group);
// InterfaceInfoScreens.cpp
void BuildInfo(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
void BuildLanguage(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
// InterfacePanels.cpp
void BuildAttempts(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
void BuildOcenka(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
void BuildWinnerForm(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
void BuildVideo(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
void BuildGreeting(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
void BuildWrongVersion(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);
// InterfaceConnectionScreen.cpp
void BuildConnection(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group);

// InterfaceBindings.cpp: every button to its operation (the interface click first
// where a menu-side button makes one).
void BindInterface(screens::UIController& ui, const InterfaceButtons& buttons,
                   screens::RefreshButton& refresh, localisation::LangSystem* langSystem);

}  // namespace scenes
