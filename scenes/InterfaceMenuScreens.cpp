// The menu with its start panel and drawer, and the top ten.
#include <string>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Text.h"
#include "scenes/InterfaceBuilder.h"
#include "scenes/InterfaceScreens.h"
#include "scenes/WaitingLook.h"
#include "screens/PanelGate.h"
#include "screens/RefreshButton.h"
#include "screens/StateMirror.h"
#include "screens/UIController.h"

namespace scenes {

using namespace build;
using N = InterfaceNames;

// Builds the menu as one tree: StartBack is the root panel, and the title, the start card, the
// play button and the drawer hang under it. Texts and animators the screen controller drives are
// stored in `ui`, buttons that still need their operation go to `buttons`, and the two sound faces
// go to `out`. No operation is attached here.
void BuildMenu(screens::UIController& ui, InterfaceLayout& out, InterfaceButtons& buttons) {
  using S = MenuStyle;
  GameObject& canvas = CanvasRoot("CanvasStartBack", InterfaceCanvas::StartBack, &ui.CanvasStartBack);
  // MenuLook starts in "Shown", so the menu is on screen without any trigger. It also has a
  // "Drawer" state, entered by "ButtonOn" and left by "ButtonOff" or "off", which the drawer
  // further down follows.
  engine::Animator& startBack = Panel(canvas, "StartBack", S::StartBack, MenuLook(), false);
  ui.StartBack = &startBack;
  GameObject& menu = startBack.gameObject();

  ui.Playandwinpizza = &Label(menu, "Playandwinpizza", S::Title);

  // The start panel: the player's standing, shown once the server grants access.
  engine::Animator& start = Panel(menu, "NewStartPanel", S::StartPanel, PanelLook());
  ui.NewStartPanel = &start;
  GameObject& card = start.gameObject();
  ui.RatingForFreePizzaInStartText = &Label(card, "RatingForFreePizzaInStartText", S::RatingTitle);
  // A row is a caption and its value, so it takes two controller fields, each followed by its
  // object name. Keep every name next to its own field: both values and captions are texts, so a
  // swap would still compile.
  Row(card, S::Place, ui.RatingInMenuCount, "RatingInMenuCount", ui.RatingInMenu, "RatingInMenu");
  Row(card, S::BestScore, ui.Yourtotalscoreofthegame, "Yourtotalscoreofthegame", ui.BestRatingInMenu,
      "BestRatingInMenu");
  Row(card, S::PointsToPrize, ui.Youneeditforfreepizza, "Youneeditforfreepizza",
      ui.DoHalyavnoyPizzaCountInMenu, "DoHalyavnoyPizzaCountInMenu");
  Icon(card, "AttemptsIcon", S::AttemptsIcon, "Attempts");
  ui.AtemmptsInMenu = &Label(card, "AtemmptsInMenu", S::Attempts, TextAnchor::MiddleLeft);
  ui.timetoattemption = &Label(card, "timetoattemption", S::AttemptTimer, TextAnchor::MiddleRight);
  engine::Button& pobeda = Button(card, "Pobeda", S::Pobeda);
  pobeda.interactable = false;  // only while the player is the winner
  ui.Pobeda = &pobeda;
  ui.TimerToDayZ = &Caption(pobeda, "TimerToDayZ", S::PobedaTimer);
  buttons.pobeda = &pobeda;

  engine::Button& play = Button(menu, N::PlayButton, S::Play);
  ui.TapToPlay = &Caption(play, "TapToPlay", S::PlayCaption);
  // It cannot start a run while the connection wait runs, and looks so (the
  // layout hands it the wait's indicator once the connection screen is built).
  auto& waitLook = play.gameObject().AddComponent<WaitingLook>();
  // The ready colours are the same style entries the button and its caption were built with, so
  // ending the wait restores exactly the built look. TapToPlay has to be set before this point,
  // because its pointer is copied here.
  waitLook.face = play.gameObject().GetComponent<engine::Image>();
  waitLook.caption = ui.TapToPlay;
  waitLook.ready = S::Play.color;
  waitLook.captionReady = S::PlayCaption.color;
  buttons.play = &play;

  // The drawer button and the drawer (on top of the card).
  engine::Button& more = Button(menu, N::MoreButton, S::More);
  Icon(more.gameObject(), "MoreIcon", S::MoreIcon, "Menu");
  buttons.more = &more;

  // The drawer is put together by hand and has its own PanelLook, separate from the menu's look.
  // It starts in "Hidden" and knows only "on" and "off".
  GameObject& drawer = Box(menu, N::Drawer, S::Drawer, true).gameObject();
  drawer.AddComponent<engine::Animator>(PanelLook());
  drawer.AddComponent<engine::CanvasGroup>();
  drawer.AddComponent<screens::PanelGate>();
  auto& mirror = drawer.AddComponent<screens::StateMirror>();
  // The drawer's state is derived from the menu's. "ButtonOn" takes StartBack from "Shown" to
  // "Drawer", the rule answers with "on", and the drawer fades in. "ButtonOff" takes StartBack
  // back to "Shown", which no rule names, so "off" applies. Hiding the whole menu also leaves
  // "Drawer" and closes the drawer the same way.
  mirror.source = &startBack;
  mirror.rules.push_back({"Drawer", "on"});
  mirror.otherwise = "off";

  // The number is the button's slot in the drawer. A button whose caption the controller fills
  // also passes an object name and a field; the others pass an empty name and null.
  buttons.rating =
      &DrawerButton(drawer, N::RatingButton, 0, "Rating", "YetRating", &ui.YetRating, S::DrawerFace);
  buttons.info = &DrawerButton(drawer, N::InfoButton, 1, "Info", {}, nullptr, S::DrawerFace);
  buttons.language = &DrawerButton(drawer, N::LanguageButton, 2, "Language", {}, nullptr, S::DrawerFace);
  // The sound switch: two faces in one place, the sound controller shows one.
  buttons.soundOn = &DrawerButton(drawer, N::SoundOn, 3, "SoundOn", {}, nullptr, S::DrawerFace);
  buttons.soundOff = &DrawerButton(drawer, N::SoundOff, 3, "SoundOff", {}, nullptr, S::SoundOffFace);
  // Both faces share slot 3, so one has to start inactive or they would overlap until the sound
  // controller chooses. This sharing is why seven buttons need only slots 0 to 5.
  buttons.soundOff->gameObject().SetActive(false);
  out.SoundOn = &buttons.soundOn->gameObject();
  out.SoundOff = &buttons.soundOff->gameObject();
  buttons.ravadevo =
      &DrawerButton(drawer, N::RavadevoButton, 4, "Showcase", "Ravadevo", &ui.Ravadevo, S::DrawerFace);
  buttons.ar = &DrawerButton(drawer, N::ARButton, 5, "AR", {}, nullptr, S::DrawerFace);
}

// Fills the top ten sheet from single "first row" styles, each later row being the first one moved
// down by RowStep. The canvas group is handed back through `group`, since the controller has no
// field for it here.
void BuildTop10(screens::UIController& ui, InterfaceLayout& out, InterfaceButtons& buttons,
                engine::CanvasGroup** group) {
  using S = Top10Style;
  GameObject& canvas = CanvasRoot("CanvasTop10", InterfaceCanvas::Top10, group);
  engine::Animator& sheet = Panel(canvas, "Top10Sheet", S::Sheet, PanelLook());
  ui.Top10Sheet = &sheet;
  GameObject& s = sheet.gameObject();
  ui.RatingForThisGame = &Label(s, "RatingForThisGame", S::Title);
  ui.Ratingforfree = &Label(s, "Ratingforfree", S::Subtitle);
  ui.TimerToDayZInTopTen = &Label(s, "TimerToDayZInTopTen", S::Timer);

  // Addresses of the controller's fields, so the loop can store each new label in the right one.
  // This array and `names` run in parallel: entry i of both belongs to place i + 1, so they must
  // be reordered together.
  engine::Text** places[10] = {&ui.FirstPlaceScores,   &ui.SecondPlaceScores, &ui.ThirdPlaceScores,
                               &ui.FourthPlaceScores,  &ui.FivethPlaceScores, &ui.SixthPlaceScores,
                               &ui.SeventhPlaceScores, &ui.EightPlaceScores,  &ui.NinethPlaceScores,
                               &ui.TenthPlaceScores};
  const char* names[10] = {
      "FirstPlaceScores", "SecondPlaceScores",  "ThirdPlaceScores", "FourthPlaceScores", "FivethPlaceScores",
      "SixthPlaceScores", "SeventhPlaceScores", "EightPlaceScores", "NinethPlaceScores", "TenthPlaceScores"};
  for (int i = 0; i < 10; ++i) {
    const std::string place = std::to_string(i + 1);
    // Even indexes give the odd places a stripe: i = 0 makes "PlaceStripe1", i = 8 makes
    // "PlaceStripe9", and the tenth row has none.
    if (i % 2 == 0) {
      Box(s, "PlaceStripe" + place, {S::FirstStripe.rect.Down(i, S::RowStep), S::FirstStripe.color});
    }
    // The place number is fixed text, while the score beside it starts as "-" until a real one is
    // written.
    Label(s, "Place" + place,
          {S::FirstPlace.rect.Down(i, S::RowStep), S::FirstPlace.size, S::FirstPlace.color},
          TextAnchor::MiddleLeft, place);
    *places[i] =
        &Label(s, names[i], {S::FirstScore.rect.Down(i, S::RowStep), S::FirstScore.size, S::FirstScore.color},
               TextAnchor::MiddleRight, "-");
  }
  ui.Itistheratingforfreepizza = &Label(s, "Itistheratingforfreepizza", S::ForPizza);
  ui.Itisglobalrating = &Label(s, "Itisglobalrating", S::Global);
  Icon(s, "OwnScoreIcon", S::OwnScoreIcon, "Score");
  ui.ScoreRecordCount = &Label(s, "ScoreRecordCount", S::OwnScore, TextAnchor::MiddleRight);

  engine::Button& refresh = Button(s, N::RefreshButton, S::Refresh);
  // The cooldown component sits on the button's own object and writes to the button's caption, so
  // "Обновить" is only the starting text. The layout exports this component, while `buttons` gets
  // the plain button for binding.
  auto& cooldown = refresh.gameObject().AddComponent<screens::RefreshButton>();
  cooldown.button = &refresh;
  cooldown.Timer = &Caption(refresh, N::RefreshCaption, S::RefreshCaption, "Обновить");
  out.RefreshButton = &cooldown;
  buttons.refresh = &refresh;
  buttons.top10Close =
      &FixedTextButton(s, N::Top10CloseButton, S::Close, "Top10CloseIcon", S::CloseIcon, "✕");
}

}  // namespace scenes
