// Scene 1's interface outside the AR group: the start group (the title, what the
// points unlock, the way in) and the Ravadevo's own (the points card, the progress
// bar, the buttons and the mascot's welcome).
#include <string>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Text.h"
#include "localisation/LanguageScene2.h"
#include "scenes/InterfaceLayout.h"
#include "scenes/MejScene.h"
#include "scenes/ProgressBarFill.h"
#include "scenes/RavaDevoeScript.h"
#include "scenes/RavadevoParts.h"
#include "scenes/ShowcaseBuilder.h"
#include "screens/PanelGate.h"

namespace scenes {

using B = ShowcaseBuilder;
using N = RavadevoNames;
using R = RavadevoNumbers;
using engine::GameObject;

// Builds the start group under p.scene1, which must exist by now. It leaves p.startBack for
// StartGame and for the back button's "on" trigger, and fills the three buttons that BindRavadevo
// dereferences.
void BuildStartGroup(RavadevoParts& p, RavadevoButtons& buttons) {
  using S = RavadevoStartStyle;
  GameObject& canvas = B::CanvasRoot("StartCanvas", R::StartCanvasOrder, p.scene1);
  engine::Animator& back = B::Panel(canvas, N::StartBackPanel, S::Back, PanelLook("on", "off", true));
  p.startBack = &back;
  GameObject& panel = back.gameObject();
  B::Bilingual(panel, "RavadevoTitle", S::Title, "РАВАДЕВО", "RAVADEVO");
  B::Bilingual(panel, "RavadevoTagline", S::Tagline, "ЗДЕСЬ ЖИВУТ БЕГУНЫ, КОТОРЫХ ОТКРЫВАЮТ ТВОИ ОЧКИ",
               "HOME OF THE RUNNERS YOUR POINTS UNLOCK");
  // The thresholds are plain text here, as they are in the progress ticks. Changing a runner's
  // threshold means editing both language strings and the ticks along with it.
  const char* bandsRu = "100 ОЧКОВ — ЗЕЛЁНЫЙ\n200 — СИНИЙ\n400 — ЖЁЛТЫЙ\n600 — КРАСНЫЙ";
  const char* bandsEn = "100 POINTS: GREEN\n200: BLUE\n400: YELLOW\n600: RED";
  B::Bilingual(panel, "RavadevoBands", S::Bands, bandsRu, bandsEn);

  buttons.enter = &B::CaptionedButton(panel, N::EnterButton, S::Enter, "ВОЙТИ", "ENTER", S::EnterCaption);
  buttons.startHome =
      &B::CaptionedButton(panel, N::StartHomeButton, S::Home, "ДОМОЙ", "HOME", S::SmallCaption);
  buttons.exit = &B::CaptionedButton(panel, N::ExitButton, S::Exit, "ВЫХОД", "QUIT", S::SmallCaption);
}

namespace {

// The points card: the points, the progress bar through the four bands and its ticks.
void BuildPointsCard(RavadevoParts& p, GameObject& panel, localisation::LanguageScene2& words) {
  using S = RavadevoPanelStyle;
  // The display component must already be in p.out. The scene's Build adds it to the showcase
  // object before any canvas is made.
  auto& display = *p.out.RavaDevoeScript;
  GameObject& card = B::Box(panel, "plashka1", S::PointsCard).gameObject();
  words.Rating = &B::Label(card, "RatingCaption", S::RatingCaption);
  display.GamersRatingPanel = &B::Label(card, N::GamersRatingPanel, S::Points);
  // Check writes a bare number into this label, so there is no markup to interpret.
  display.GamersRatingPanel->richText = false;
  B::Box(card, "ProgressBack", S::ProgressBack);
  engine::Image& bar = B::Box(card, N::ProgressBar, S::Progress);
  // With the Filled type, fillAmount decides how much of the image is drawn. It starts at 0 and
  // ProgressBarFill rewrites it on each update.
  bar.type = engine::Image::Type::Filled;
  bar.fillAmount = 0.0f;
  display.ProgressBarAnimator =
      &bar.gameObject().AddComponent<engine::Animator>(RavadevoLooks::ProgressBar());
  // ProgressBarFill finds its animator and image with GetComponent on its own object when they are
  // not set, so all three have to sit on the bar's object.
  bar.gameObject().AddComponent<ProgressBarFill>();
  const char* ticks[4] = {"100", "200", "400", "600"};
  for (int i = 0; i < 4; ++i) {
    LayoutRect rect = S::Tick.rect;
    // Puts the tick's right edge at i + 1 shares of the bar's width by taking off the tick's own
    // width. For i = 1, the "200" tick, the edge lies two shares from the bar's left end. The
    // ticks are evenly spaced although the point bands are not, which matches the equal quarters
    // in ProgressBarFill::SpanOf.
    rect.x =
        S::Progress.rect.x + S::Progress.rect.w * S::TickShare * static_cast<float>(i + 1) - S::Tick.rect.w;
    B::Label(card, std::string("ProgressTick") + ticks[i], {rect, S::Tick.size, S::Tick.color}, ticks[i]);
  }
  // Kept so that ObratnoMode can show the card again on the way back from AR.
  p.out.MejScene->plashka1 = &card;
}

// The home and AR buttons come alive only through the scene's switch.
engine::Button& SideButton(GameObject& panel, std::string_view name, const BoxStyle& face,
                           std::string_view russian, std::string_view english, const TextStyle& caption) {
  engine::Button& button = B::Button(panel, name, face);
  // MejScene holds this animator and reaches the button through the animator's object, so both
  // must be on the same object.
  button.gameObject().AddComponent<engine::Animator>(PanelLook());
  button.gameObject().AddComponent<engine::CanvasGroup>();
  button.gameObject().AddComponent<screens::PanelGate>();
  // MejScene::ButtonsInteractable sets this to true: after the opening delay, on the return from
  // AR and after the welcome is closed.
  button.interactable = false;
  B::Caption(button, russian, english, caption);
  return button;
}

// The mascot's welcome.
void BuildWelcome(RavadevoParts& p, GameObject& panel, RavadevoButtons& buttons) {
  using S = RavadevoPanelStyle;
  engine::Animator& welcome = B::Panel(panel, N::WelcomeMenu, S::Welcome, PanelLook("on", "off", true));
  // OK_button plays "Off" on this animator to close the welcome.
  p.out.MejScene->StartRavadevoMenu = &welcome;
  GameObject& w = welcome.gameObject();
  B::Bilingual(w, "ZumiHello", S::Hello, "ПРИВЕТ! Я ЗУМИ", "HI! I'M ZUMI");
  B::Bilingual(
      w, "ZumiHelloText", S::HelloText,
      "ЭТО РАВАДЕВО. НАБИРАЙ ОЧКИ В ЗАБЕГАХ — И СЮДА ПРИДУТ НОВЫЕ БЕГУНЫ. А В AR-РЕЖИМЕ ОНИ ВСТАНУТ "
      "НА КОРОБКУ ОТ ПИЦЦЫ!",
      "THIS IS THE RAVADEVO. SCORE POINTS IN YOUR RUNS AND NEW RUNNERS COME HERE. IN AR MODE THEY STAND "
      "ON YOUR PIZZA BOX!");
  // The symbol is the same in both languages, so the caption is simply passed twice.
  buttons.wave = &B::CaptionedButton(w, N::WaveButton, S::Wave, "♥", "♥", S::WaveIcon);
  buttons.ok = &B::CaptionedButton(w, N::OkButton, S::Ok, "OK", "OK", S::OkCaption);
}

}  // namespace

// Builds the Ravadevo's interface under p.scene2. The canvas and the panel's animator are stored
// in p because LoadARbutton and ShowcaseRooms receive them later in the scene's Build.
void BuildRavadevoCanvas(RavadevoParts& p, RavadevoButtons& buttons) {
  using S = RavadevoPanelStyle;
  GameObject& canvas = B::CanvasRoot(N::RavadevoCanvas, R::RavadevoCanvasOrder, p.scene2);
  p.ravadevoCanvas = &canvas;
  engine::Animator& panelAnimator =
      B::Panel(canvas, N::RavadevoPanel, S::Panel, PanelLook("on", "off", true));
  p.ravadevoPanel = &panelAnimator;
  GameObject& panel = panelAnimator.gameObject();
  // Created before the cards, since the rating and assemble labels are handed to it as they are
  // made.
  auto& words = canvas.AddComponent<localisation::LanguageScene2>();

  BuildPointsCard(p, panel, words);
  GameObject& assemble = B::Box(panel, "plashka2", S::AssembleCard).gameObject();
  words.Assemble = &B::Label(assemble, "AssembleText", S::Assemble);
  p.out.MejScene->plashka2 = &assemble;

  buttons.back = &B::CaptionedButton(panel, N::BackButton, S::Back, "‹", "‹", S::BackIcon);
  buttons.home = &SideButton(panel, N::HomeButton, S::Home, "ДОМОЙ", "HOME", S::HomeCaption);
  buttons.ar = &SideButton(panel, N::ARButton, S::AR, "AR", "AR", S::ARCaption);
  // SideButton has just added this animator, so the lookup finds one. Without these two
  // assignments MejScene would skip both buttons and they would stay uninteractable.
  p.out.MejScene->HomeButtonInRavadevo = buttons.home->GetComponent<engine::Animator>();
  p.out.MejScene->ARknopochka = buttons.ar->GetComponent<engine::Animator>();
  buttons.race = &B::CaptionedButton(panel, N::RaceButton, S::Race, "ГОНКА", "RACE", S::RoomCaption);
  buttons.quiz = &B::CaptionedButton(panel, N::QuizButton, S::Quiz, "ВИКТОРИНА", "QUIZ", S::RoomCaption);

  BuildWelcome(p, panel, buttons);
}

}  // namespace scenes
