// The connection's screens: the blocker, the wait, its error, the closed rating
// and the lost connection's notice.
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Graphic.h"
#include "engine/Text.h"
#include "scenes/InterfaceBuilder.h"
#include "scenes/InterfaceScreens.h"
#include "screens/UIController.h"

namespace scenes {

using namespace build;
using N = InterfaceNames;

void BuildConnection(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = ConnectionStyle;
  GameObject& canvas = CanvasRoot("CanvasServer", InterfaceCanvas::Server, group);

  // The blocker lies under the notice, so only the notice's button works.
  engine::Animator& block = Panel(canvas, "BlockCanvas", S::Block, PanelLook(), false);
  ui.BlockCanvas = &block;
  GameObject& blockTap = Node(block.gameObject(), N::BlockCanvasButton, S::BlockTap.rect);
  blockTap.AddComponent<engine::Image>().color = S::BlockTap.color;
  buttons.blockCanvas = &blockTap.AddComponent<engine::Button>();

  // The connection wait: a card that says what is going on, with a breathing dot.
  GameObject& loading = Box(canvas, "LoadServer", S::Loading).gameObject();
  ui.LoadServer = &loading;
  GameObject& pulse = Icon(loading, "LoadServerPulse", S::LoadingPulse, "Reconnect").gameObject();
  pulse.AddComponent<engine::Animator>(PulseLook());
  Bilingual(Label(loading, "LoadServerText", S::LoadingText, TextAnchor::MiddleLeft),
            "Подключаемся к рейтингу…", "Connecting to the rating…");

  // The error panel is modal: its dim layer over the whole screen takes the
  // taps around the card, so the menu below cannot start a run meanwhile and
  // the retry is the way on.
  GameObject& error = Box(canvas, "Oshibka", S::Error, true).gameObject();
  ui.Oshibka = &error;
  GameObject& errorCard = Box(error, "OshibkaCard", S::ErrorCard, true).gameObject();
  ui.InternetErrorText3 = &Label(errorCard, "InternetErrorText3", S::ErrorText);
  buttons.retry = &CaptionedButton(errorCard, N::RetryButton, S::Retry, "InternetErrorText4", S::RetryCaption,
                                   ui.InternetErrorText4);
  error.SetActive(false);

  // The rating is closed (the server refused access): said as such, not as a fault.
  engine::Animator& closed = Panel(canvas, "ServerIsOff", S::Closed, PanelLook());
  ui.ServerIsOff = &closed;
  Icon(closed.gameObject(), "ServerIsOffIcon", S::ClosedIcon, "Trophy");
  Bilingual(Label(closed.gameObject(), "ServerIsOffTitle", S::ClosedTitle), "Рейтинг закрыт",
            "The rating is closed");
  ui.InternetErrorText2 = &Label(closed.gameObject(), "InternetErrorText2", S::ClosedText);

  engine::Animator& notice =
      Panel(canvas, "BedaSinternetom", S::Notice, PanelLook("on", "off", false, {"attention"}));
  ui.BedaSinternetom = &notice.gameObject();
  ui.InternetErrorText1 = &Label(notice.gameObject(), "InternetErrorText1", S::NoticeText);
  Mark(notice.gameObject(), "AttentionMark", S::AttentionMark, notice, "attention");
  engine::Button& reconnect = FixedTextButton(notice.gameObject(), "ReconnectButton", S::Reconnect,
                                              "ReconnectIcon", S::ReconnectIcon, "↻");
  ui.ReconnectButton = &reconnect;
  buttons.reconnect = &reconnect;

  GameObject& marker = Box(canvas, "BedaSinternetom2", S::Marker).gameObject();
  marker.SetActive(false);
  ui.BedaSinternetom2 = &marker;
}

}  // namespace scenes
