#include "scenes/InterfaceLayout.h"

#include <set>
#include <string>

#include "audio/Clips.h"
#include "audio/SoundController.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Lifecycle.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/VideoPlayer.h"
#include "game/GameManager.h"
#include "localisation/LangSystem.h"
#include "scenes/CameraRig.h"
#include "scenes/WaitingLook.h"
#include "screens/BilingualText.h"
#include "screens/PanelGate.h"
#include "screens/RefreshButton.h"
#include "screens/StateMirror.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"

namespace scenes {

using engine::AnimatorController;
using engine::AnimatorPose;
using engine::AnimatorState;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using N = InterfaceNames;
using S = InterfaceStyle;

// ---------------------------------------------------------------- looks ----

namespace {

constexpr AnimatorPose kHiddenPose{0.0f, {}, 1.0f, false};
constexpr AnimatorPose kShownPose{1.0f, {}, 1.0f, true};
constexpr AnimatorPose kEnterPose{0.0f, {0.0f, 60.0f}, 0.96f, true};  // fades in rising a little
constexpr AnimatorPose kLeavePose{0.0f, {0.0f, 60.0f}, 0.96f, true};

AnimatorState Pose(std::string name, float seconds, std::string next, AnimatorPose from, AnimatorPose to) {
  AnimatorState state;
  state.name = std::move(name);
  state.duration = seconds;
  state.next = std::move(next);
  state.from = from;
  state.to = to;
  return state;
}

// A mark flashes in and stays a moment.
std::shared_ptr<AnimatorController> MarkLook() {
  auto look = std::make_shared<AnimatorController>();
  look->AddState(Pose("Hidden", 0.0f, {}, kHiddenPose, kHiddenPose));
  look->AddState(Pose("Flash", S::MarkSeconds, "Hidden", kShownPose, AnimatorPose{0.35f, {}, 1.0f, true}));
  look->AddAnyStateTransition("on", "Flash");
  return look;
}

// The loading indicator breathes while it is shown.
std::shared_ptr<AnimatorController> PulseLook() {
  auto look = std::make_shared<AnimatorController>();
  AnimatorState pulse = Pose("Pulse", 1.2f, {}, AnimatorPose{0.3f, {}, 0.85f, true}, AnimatorPose{1.0f, {}, 1.1f, true});
  pulse.loop = true;
  look->AddState(pulse);
  return look;
}

}  // namespace

std::shared_ptr<AnimatorController> PanelLook(std::string_view showTrigger, std::string_view hideTrigger,
                                              bool startsShown, std::initializer_list<std::string_view> marks,
                                              PanelTiming timing) {
  const float fade = S::PanelFadeSeconds;
  auto look = std::make_shared<AnimatorController>();
  look->AddState(Pose("Hidden", 0.0f, {}, kHiddenPose, kHiddenPose));
  look->AddState(Pose("On", fade, "Shown", kEnterPose, kShownPose));
  look->AddState(Pose("on", fade, "Shown", kEnterPose, kShownPose));  // for Play("on")
  look->AddState(Pose("Shown", 0.0f, {}, kShownPose, kShownPose));
  look->AddState(Pose("Off", fade, "Hidden", kShownPose, kLeavePose));
  look->SetDefaultState(startsShown ? "Shown" : "Hidden");
  const std::string show(showTrigger);
  const std::string hide(hideTrigger);
  // Showing a panel that is on screen (or hiding one that is not) changes nothing.
  const std::string entry = timing.showDelay > 0.0f ? "Wait" : "On";
  const std::string exit = timing.hideHold > 0.0f ? "Hold" : "Off";
  if (timing.showDelay > 0.0f) {
    // Still hidden (and out of reach) for a moment, then the usual entrance.
    look->AddState(Pose("Wait", timing.showDelay, "On", kHiddenPose, kHiddenPose));
    look->AddTransition("Wait", hide, "Hidden");
  }
  if (timing.hideHold > 0.0f) {
    // Stays as it is for a moment, then the usual exit.
    look->AddState(Pose("Hold", timing.hideHold, "Off", kShownPose, kShownPose));
    look->AddTransition("Hold", show, "Shown");
  }
  look->AddTransition("Hidden", show, entry).AddTransition("Off", show, "On");
  for (const char* shown : {"On", "on", "Shown"}) {
    look->AddTransition(shown, hide, exit);
  }
  for (std::string_view mark : marks) {
    const std::string state = "Mark" + std::string(mark);
    look->AddState(Pose(state, 0.0f, "Shown", kShownPose, kShownPose));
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
  look->AddState(Pose(CameraRig::HomeState, 0.0f, {}, still, still));
  look->AddState(Pose(CameraRig::RunState, 0.0f, {}, still, still));
  look->AddState(Pose("MainCameraBlaBla", 1.0f, CameraRig::RunState, still, still));
  look->AddState(Pose("ToHomeCamera", 1.0f, CameraRig::HomeState, still, still));
  look->AddAnyStateTransition("Menu", CameraRig::RunState).AddAnyStateTransition("Start", CameraRig::RunState);
  return look;
}

// -------------------------------------------------------------- builder ----

namespace {

struct Builder {
  screens::UIController& ui;

  static engine::RectTransform& Place(GameObject& object, float x, float y, float w, float h) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.anchoredPosition = {x, y};
    rect.sizeDelta = {w, h};
    return rect;
  }

  static GameObject& Node(GameObject& parent, std::string_view name, float x, float y, float w, float h) {
    GameObject& object = GameObject::Create(std::string(name), parent);
    Place(object, x, y, w, h);
    return object;
  }

  static engine::Image& Box(GameObject& parent, std::string_view name, float x, float y, float w, float h, Color color,
                            bool catchesTaps = false) {
    auto& image = Node(parent, name, x, y, w, h).AddComponent<engine::Image>();
    image.color = color;
    image.raycastTarget = catchesTaps;
    return image;
  }

  // A picture drawn from shapes (engine/sdl/Icons), in its own colours.
  static engine::Image& Icon(GameObject& parent, std::string_view name, float x, float y, float w, float h,
                             std::string_view sprite) {
    engine::Image& image = Box(parent, name, x, y, w, h, S::Light);
    image.sprite = std::string(sprite);
    return image;
  }

  // A drawer button: its picture above its caption (at least 12 pixels high at 540 x 960).
  static engine::Button& DrawerButton(GameObject& drawer, std::string_view name, float y, std::string_view sprite,
                                      std::string_view captionName, engine::Text** caption, Color face = S::Round) {
    engine::Button& button = Button(drawer, name, 10, y, S::DrawerButtonWidth, S::DrawerButtonHeight, face);
    const bool captioned = caption != nullptr;
    const float side = captioned ? 62.0f : 76.0f;
    Icon(button.gameObject(), std::string(name) + "Icon", (S::DrawerButtonWidth - side) / 2,
         captioned ? 12.0f : (S::DrawerButtonHeight - side) / 2, side, side, sprite);
    if (captioned) {
      *caption = &Label(button.gameObject(), captionName, 4, 80, S::DrawerButtonWidth - 8, 52, S::CaptionSize, S::Light);
    }
    return button;
  }

  static engine::Text& Label(GameObject& parent, std::string_view name, float x, float y, float w, float h, int size,
                             Color color, TextAnchor anchor = TextAnchor::MiddleCenter, std::string_view text = {}) {
    auto& label = Node(parent, name, x, y, w, h).AddComponent<engine::Text>();
    label.fontSize = size;
    label.color = color;
    label.alignment = anchor;
    label.text = std::string(text);
    return label;
  }

  // A button with a coloured face; `caption` (if named) is a label filling it.
  static engine::Button& Button(GameObject& parent, std::string_view name, float x, float y, float w, float h,
                                Color face) {
    GameObject& object = Node(parent, name, x, y, w, h);
    object.AddComponent<engine::Image>().color = face;
    return object.AddComponent<engine::Button>();
  }

  static engine::Text& Caption(engine::Button& button, std::string_view name, int size, Color color,
                               std::string_view text = {}) {
    auto& label = GameObject::Create(std::string(name), button.gameObject()).AddComponent<engine::Text>();
    label.gameObject().AddComponent<engine::RectTransform>().Stretch();
    label.fontSize = size;
    label.color = color;
    label.text = std::string(text);
    return label;
  }

  // A canvas of its own: a root with a canvas group that the sound controller's
  // click lock (and, for three of them, the screen controller) switches.
  static GameObject& CanvasRoot(std::string_view name, InterfaceCanvas order, engine::CanvasGroup** group) {
    GameObject& root = GameObject::Create(std::string(name));
    root.AddComponent<engine::Canvas>().sortingOrder = static_cast<int>(order);
    root.AddComponent<engine::RectTransform>().Stretch();
    *group = &root.AddComponent<engine::CanvasGroup>();
    return root;
  }

  // A panel: a face, its animator with the given look, and a gate that keeps its
  // controls out of reach while it is hidden.
  static engine::Animator& Panel(GameObject& parent, std::string_view name, float x, float y, float w, float h,
                                 Color face, std::shared_ptr<AnimatorController> look, bool catchesTaps = true) {
    GameObject& object = Node(parent, name, x, y, w, h);
    auto& image = object.AddComponent<engine::Image>();
    image.color = face;
    image.raycastTarget = catchesTaps;
    auto& animator = object.AddComponent<engine::Animator>(std::move(look));
    object.AddComponent<engine::CanvasGroup>();
    object.AddComponent<screens::PanelGate>();
    return animator;
  }

  static engine::Animator& Mark(GameObject& parent, std::string_view name, float x, float y, float w, float h,
                                engine::Animator& source, std::string_view trigger) {
    GameObject& object = Node(parent, name, x, y, w, h);
    auto& image = object.AddComponent<engine::Image>();
    image.color = S::Bad;
    image.raycastTarget = false;
    auto& animator = object.AddComponent<engine::Animator>(MarkLook());
    auto& mirror = object.AddComponent<screens::StateMirror>();
    mirror.source = &source;
    mirror.rules.push_back({"Mark" + std::string(trigger), "on"});
    return animator;
  }

  // A row of a card: a caption on the left and its value on the right.
  static void Row(GameObject& card, float y, float width, engine::Text*& caption, std::string_view captionName,
                  engine::Text*& value, std::string_view valueName, Color captionColor, Color valueColor,
                  float rowHeight = 100.0f) {
    const float inner = width - 2 * S::Margin;
    caption = &Label(card, captionName, S::Margin, y, inner * 0.62f, rowHeight, S::BodySize, captionColor,
                     TextAnchor::MiddleLeft);
    value = &Label(card, valueName, S::Margin + inner * 0.62f, y, inner * 0.38f, rowHeight, S::ValueSize, valueColor,
                   TextAnchor::MiddleRight);
  }

  // A caption that no language-file key covers, in the current language.
  static void Bilingual(engine::Text& label, std::string_view russian, std::string_view english) {
    auto& texts = label.gameObject().AddComponent<screens::BilingualText>();
    texts.label = &label;
    texts.russian = std::string(russian);
    texts.english = std::string(english);
  }

  // The interface click (with its short lock of the canvases) on a menu-side button.
  void Click(engine::Button& button) const {
    button.onClick += [&ui = ui] {
      if (ui.SoundController != nullptr) {
        ui.SoundController->InterfaceSoundOn();
      }
    };
  }

  template <class Action>
  void Bind(engine::Button& button, Action action) const {
    button.onClick += [&ui = ui, action] { action(ui); };
  }

  // A game-controller operation, reached at tap time.
  template <class Action>
  void BindGame(engine::Button& button, Action action) const {
    button.onClick += [&ui = ui, action] {
      if (ui.GameManager != nullptr) {
        action(*ui.GameManager);
      }
    };
  }
};

using B = Builder;

// ------------------------------------------------------------- screens ----

void BuildQuizZone(const B& b, InterfaceLayout& out) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasVictorineZone", InterfaceCanvas::VictorineZone, &ui.CanvasVictorineZone);

  // At a run's end the zone keeps its verdict (green, red) on screen a moment.
  engine::Animator& zone = B::Panel(canvas, "VictorineZone", 0, 0, S::Width, S::Height, Color::clear(),
                                    PanelLook("on", "off", false, {}, {0.0f, S::VerdictHoldSeconds}), false);
  ui.VictorineZone = &zone;
  out.VictorineZone = &zone;
  GameObject& z = zone.gameObject();

  // The run's screen is split in two: the score strip, the question and its answers in
  // the upper half, the runner and the track coming toward it in the lower half (the
  // run camera frames the runner there), so a jump and a crash are always in sight.
  GameObject& strip = B::Box(z, "ScoreStrip", 40, 30, 1000, 200, S::CardDark).gameObject();
  ui.Left = &B::Box(strip, "Left", 24, 16, 80, 80, S::Light);
  ui.Left->sprite = ui.Attention;
  ui.PlaceInVictorineZOne = &B::Label(strip, "PlaceInVictorineZOne", 110, 16, 170, 80, S::ValueSize, S::Light);
  ui.Right = &B::Box(strip, "Right", 286, 16, 80, 80, S::Light);
  ui.Right->sprite = ui.Attention;
  ui.CurrentRatingInGame = &B::Label(strip, "CurrentRatingInGame", 620, 6, 356, 104, 80, S::Accent,
                                     TextAnchor::MiddleRight, "0");
  ui.DoHalyavnoyPizzaCountInGame = &B::Label(strip, "DoHalyavnoyPizzaCountInGame", 620, 112, 356, 44, S::SmallSize,
                                             S::AccentSoft, TextAnchor::MiddleRight);
  ui.VictorineScoreTablerText = &B::Label(strip, "VictorineScoreTablerText", 24, 100, 590, 96, S::SmallSize, S::Light,
                                          TextAnchor::MiddleLeft);

  // The question and its three answers under the strip. The answers keep their colours
  // when they cannot be tapped: resting, tapped, right and wrong stay told apart.
  GameObject& table = B::Box(z, N::TextTable, S::QuizX, S::QuestionY, S::QuizWidth, S::QuestionHeight, S::QuizBack)
                          .gameObject();
  out.TextTable = &table;
  out.QuestionText = &B::Label(table, N::QuestionText, 30, 10, S::QuizWidth - 60, S::QuestionHeight - 20,
                               S::HeadingSize - 6, S::Light);
  out.QuestionText->richText = false;
  const char* buttons[3] = {"FirstAnswerButton", "SecondAnswerButton", "ThirdAnswerButton"};
  const char* labels[3] = {"FirstAnswerText", "SecondAnswerText", "ThirdAnswerText"};
  engine::Button** fields[3] = {&ui.FirstAnswerButton, &ui.SecondAnswerButton, &ui.ThirdAnswerButton};
  for (int i = 0; i < 3; ++i) {
    engine::Button& answer = B::Button(z, buttons[i], S::QuizX, S::AnswerY + i * S::AnswerStep, S::QuizWidth,
                                       S::AnswerHeight, S::QuizBack);
    answer.transition = engine::Selectable::Transition::None;
    engine::Text& text = B::Caption(answer, labels[i], S::BodySize + 2, S::Light);
    text.richText = false;
    *fields[i] = &answer;
    out.AnswerButton[i] = &answer;
    out.Answer[i] = &text;
  }

  // The answer timer: a bar between the strip and the question.
  engine::Animator& timer = B::Panel(canvas, "Timer", S::QuizX, S::TimerY, S::QuizWidth, 26, S::Round,
                                     PanelLook("on", "off", false, {}, {0.0f, S::VerdictHoldSeconds}), false);
  ui.Timer = &timer;
  GameObject& bar = B::Node(timer.gameObject(), N::TimeBar, 0, 0, S::QuizWidth, 26);
  bar.AddComponent<engine::Image>().color = S::Accent;
  out.Timer = &bar.AddComponent<engine::Slider>();
  out.Timer->interactable = false;  // a display, not a control
}

void BuildMenu(const B& b, InterfaceLayout& out) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasStartBack", InterfaceCanvas::StartBack, &ui.CanvasStartBack);

  auto look = PanelLook("on", "off", /*startsShown=*/true);
  // The drawer of extra buttons opens and closes while the menu shows.
  look->AddState(Pose("Drawer", 0.0f, {}, kShownPose, kShownPose));
  for (const char* shown : {"On", "on", "Shown"}) {
    look->AddTransition(shown, "ButtonOn", "Drawer");
  }
  look->AddTransition("Drawer", "ButtonOff", "Shown").AddTransition("Drawer", "off", "Off");
  engine::Animator& startBack = B::Panel(canvas, "StartBack", 0, 0, S::Width, S::Height, S::Backdrop, look, false);
  ui.StartBack = &startBack;
  GameObject& menu = startBack.gameObject();

  ui.Playandwinpizza = &B::Label(menu, "Playandwinpizza", 200, 60, 680, 120, S::HeadingSize, S::Light);

  // The start panel: the player's standing, shown once the server grants access.
  engine::Animator& start = B::Panel(menu, "NewStartPanel", 60, 230, 960, 760, S::CardDark, PanelLook());
  ui.NewStartPanel = &start;
  GameObject& card = start.gameObject();
  ui.RatingForFreePizzaInStartText = &B::Label(card, "RatingForFreePizzaInStartText", S::Margin, 20, 840, 80,
                                               S::HeadingSize, S::AccentSoft);
  B::Row(card, 110, 960, ui.RatingInMenuCount, "RatingInMenuCount", ui.RatingInMenu, "RatingInMenu", S::Light,
         S::Light);
  B::Row(card, 200, 960, ui.Yourtotalscoreofthegame, "Yourtotalscoreofthegame", ui.BestRatingInMenu,
         "BestRatingInMenu", S::Light, S::Light);
  B::Row(card, 290, 960, ui.Youneeditforfreepizza, "Youneeditforfreepizza", ui.DoHalyavnoyPizzaCountInMenu,
         "DoHalyavnoyPizzaCountInMenu", S::Light, S::AccentSoft);
  B::Icon(card, "AttemptsIcon", S::Margin, 400, 60, 60, "Attempts");
  ui.AtemmptsInMenu = &B::Label(card, "AtemmptsInMenu", S::Margin + 76, 380, 420, 100, S::ValueSize, S::Light,
                                TextAnchor::MiddleLeft);
  ui.timetoattemption = &B::Label(card, "timetoattemption", 560, 380, 340, 100, S::BodySize, S::AccentSoft,
                                  TextAnchor::MiddleRight);
  engine::Button& pobeda = B::Button(card, "Pobeda", S::Margin, 500, 840, 220, S::Round);
  pobeda.interactable = false;  // only while the player is the winner
  ui.Pobeda = &pobeda;
  ui.TimerToDayZ = &B::Caption(pobeda, "TimerToDayZ", S::BodySize, S::Light);
  b.Bind(pobeda, [](screens::UIController& u) { u.SendPobedaOn(); });

  engine::Button& play = B::Button(menu, N::PlayButton, 190, 1560, 700, 190, S::Accent);
  ui.TapToPlay = &B::Caption(play, "TapToPlay", S::ButtonSize + 12, S::Light);
  // It cannot start a run while the connection wait runs, and looks so (BuildConnection
  // hands it the wait's indicator).
  auto& waitLook = play.gameObject().AddComponent<WaitingLook>();
  waitLook.face = play.gameObject().GetComponent<engine::Image>();
  waitLook.caption = ui.TapToPlay;
  waitLook.ready = S::Accent;
  waitLook.captionReady = S::Light;
  b.Bind(play, [](screens::UIController& u) {
    u.SendEventStartTheGame();
    u.StartTheGame();
  });

  // The drawer button and the drawer (on top of the card).
  engine::Button& more = B::Button(menu, N::MoreButton, 40, 60, 130, 130, S::Round);
  B::Icon(more.gameObject(), "MoreIcon", 30, 30, 70, 70, "Menu");
  b.Click(more);
  b.Bind(more, [](screens::UIController& u) { u.MoreButtonOn(); });

  auto& drawerImage = B::Box(menu, N::Drawer, 40, 210, S::DrawerButtonWidth + 20, 920, S::CardDark, true);
  GameObject& drawer = drawerImage.gameObject();
  drawer.AddComponent<engine::Animator>(PanelLook());
  drawer.AddComponent<engine::CanvasGroup>();
  drawer.AddComponent<screens::PanelGate>();
  auto& mirror = drawer.AddComponent<screens::StateMirror>();
  mirror.source = &startBack;
  mirror.rules.push_back({"Drawer", "on"});
  mirror.otherwise = "off";

  auto slot = [&](int i) { return 10.0f + i * 150.0f; };
  engine::Button& rating = B::DrawerButton(drawer, N::RatingButton, slot(0), "Rating", "YetRating", &ui.YetRating);
  b.Click(rating);
  b.Bind(rating, [](screens::UIController& u) {
    u.MoreButtonOff();
    u.Top10SheetOn();
    u.SendEventZumiRating();
  });
  engine::Button& info = B::DrawerButton(drawer, N::InfoButton, slot(1), "Info", {}, nullptr);
  b.Click(info);
  b.Bind(info, [](screens::UIController& u) {
    u.InfoButtonOn();
    u.SendEventInfo();
  });
  engine::Button& language = B::DrawerButton(drawer, N::LanguageButton, slot(2), "Language", {}, nullptr);
  b.Click(language);
  b.Bind(language, [](screens::UIController& u) { u.LanguageButtonOn(); });

  // The sound switch: two faces in one place, the sound controller shows one.
  engine::Button& soundOn = B::DrawerButton(drawer, N::SoundOn, slot(3), "SoundOn", {}, nullptr);
  b.Bind(soundOn, [](screens::UIController& u) {
    if (u.SoundController != nullptr) {
      u.SoundController->VolumeOff();
    }
    u.SendEventSoundOff();
  });
  engine::Button& soundOff = B::DrawerButton(drawer, N::SoundOff, slot(3), "SoundOff", {}, nullptr, S::Bad);
  b.Bind(soundOff, [](screens::UIController& u) {
    if (u.SoundController != nullptr) {
      u.SoundController->VolumeOn();
    }
    u.SendEventSoundOn();
  });
  soundOff.gameObject().SetActive(false);
  out.SoundOn = &soundOn.gameObject();
  out.SoundOff = &soundOff.gameObject();

  engine::Button& ravadevo = B::DrawerButton(drawer, N::RavadevoButton, slot(4), "Showcase", "Ravadevo", &ui.Ravadevo);
  b.Bind(ravadevo, [](screens::UIController& u) {
    u.MoreButtonOff();
    u.SendEventRavadevo();
    u.LoadRavadevo();
  });
  engine::Button& ar = B::DrawerButton(drawer, N::ARButton, slot(5), "AR", {}, nullptr);
  b.Bind(ar, [](screens::UIController& u) {
    u.MoreButtonOff();
    u.SendEventARRavadevo();
    u.ARScene();
  });
}

void BuildResults(const B& b) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasScoreZone", InterfaceCanvas::ScoreZone, &ui.CanvasScoreZone);
  // The results come in once the crash has been seen.
  engine::Animator& zone = B::Panel(canvas, "ScoreZone", 0, 0, S::Width, S::Height, S::Dim,
                                    PanelLook("on", "off", false, {}, {S::CrashViewSeconds, 0.0f}));
  ui.ScoreZone = &zone;
  GameObject& z = zone.gameObject();
  const float cardW = 900;

  // No new record.
  engine::Animator& result = B::Panel(z, "Result", 90, 220, cardW, 1120, S::Card, PanelLook());
  ui.Result = &result;
  GameObject& r = result.gameObject();
  ui.Yourresults = &B::Label(r, "Yourresults", S::Margin, 40, 780, 90, S::TitleSize, S::Ink);
  ui.CurrentRatingInRestartMenuResult =
      &B::Label(r, "CurrentRatingInRestartMenuResult", S::Margin, 140, 780, 190, S::BigValueSize, S::Accent);
  B::Row(r, 380, cardW, ui.Thebestscoreofthegame, "Thebestscoreofthegame", ui.BestRatingInRestartMenuResult,
         "BestRatingInRestartMenuResult", S::InkSoft, S::Ink, 120);
  B::Row(r, 520, cardW, ui.Youpositionoftherating, "Youpositionoftherating", ui.PositionCountResult,
         "PositionCountResult", S::InkSoft, S::Ink, 120);
  B::Row(r, 660, cardW, ui.Youneedsomanypointstogetafreepizza, "Youneedsomanypointstogetafreepizza",
         ui.DoHalyavnoyPizzaCountResult, "DoHalyavnoyPizzaCountResult", S::InkSoft, S::Accent, 160);
  ui.wewishgoodluck = &B::Label(r, "wewishgoodluck", S::Margin, 900, 780, 140, S::BodySize, S::Ink);

  // A new personal record.
  engine::Animator& record = B::Panel(z, "ResultRecord", 90, 220, cardW, 1120, S::Card, PanelLook());
  ui.ResultRecord = &record;
  GameObject& rr = record.gameObject();
  ui.CongratulationsTwo = &B::Label(rr, "CongratulationsTwo", S::Margin, 40, 780, 90, S::TitleSize, S::Accent);
  ui.Youhaveanewrecord = &B::Label(rr, "Youhaveanewrecord", S::Margin, 130, 780, 90, S::HeadingSize, S::Ink);
  ui.BestRatingInRestartMenuResultRecord =
      &B::Label(rr, "BestRatingInRestartMenuResultRecord", S::Margin, 230, 780, 190, S::BigValueSize, S::Accent);
  B::Row(rr, 470, cardW, ui.YoupositionoftheratingTwo, "YoupositionoftheratingTwo", ui.RatingInRestartMenu,
         "RatingInRestartMenu", S::InkSoft, S::Ink, 120);
  ui.Temp = &B::Label(rr, "Temp", 560, 585, 280, 50, S::SmallSize, S::InkSoft, TextAnchor::MiddleRight);
  B::Icon(rr, "RecordPizzaIcon", S::Margin, 695, 80, 80, "Pizza");
  ui.DoHalyavnoyPizzaCountResultRecord = &B::Label(rr, "DoHalyavnoyPizzaCountResultRecord", 200, 680, 640, 110,
                                                   S::ValueSize, S::Accent, TextAnchor::MiddleRight);

  // A new record inside the top ten.
  engine::Animator& top = B::Panel(z, "ResultRecordTop10", 90, 220, cardW, 1120, S::Card, PanelLook());
  ui.ResultRecordTop10 = &top;
  GameObject& t = top.gameObject();
  ui.Congratulations = &B::Label(t, "Congratulations", S::Margin, 40, 780, 90, S::TitleSize, S::Accent);
  ui.YouAreOnThe = &B::Label(t, "YouAreOnThe", S::Margin, 130, 780, 80, S::HeadingSize, S::Ink);
  ui.YouAreOnThe1 = &B::Label(t, "YouAreOnThe1", S::Margin, 210, 780, 100, S::BodySize, S::InkSoft);
  ui.RecordInTOP10 = &B::Label(t, "RecordInTOP10", S::Margin, 310, 780, 190, S::BigValueSize, S::Accent);
  B::Row(t, 530, cardW, ui.YouAreOnThe2, "YouAreOnThe2", ui.YourPlace, "YourPlace", S::InkSoft, S::Ink, 120);
  ui.YouAreOnThe3 = &B::Label(t, "YouAreOnThe3", S::Margin, 680, 780, 100, S::BodySize, S::InkSoft);
  ui.YouAreOnThe4 = &B::Label(t, "YouAreOnThe4", S::Margin, 790, 780, 100, S::HeadingSize, S::Accent);

  // One button bar under whichever result shows.
  engine::Button& restart = B::Button(z, N::RestartButton, 90, 1400, cardW, 170, S::Accent);
  ui.TapToPlayThree = &B::Caption(restart, "TapToPlayThree", S::ButtonSize, S::Light);
  b.Bind(restart, [](screens::UIController& u) {
    u.SendEventRestartTheGame();
    u.RestartTheGame();
  });
  engine::Button& home = B::Button(z, N::HomeButton, 90, 1600, cardW, 130, S::CardDark);
  ui.YetDomoy = &B::Caption(home, "YetDomoy", S::HeadingSize, S::Light);
  b.Bind(home, [](screens::UIController& u) { u.BackToTheMenu(); });
}

void BuildTop10(const B& b, InterfaceLayout& out, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasTop10", InterfaceCanvas::Top10, group);
  engine::Animator& sheet = B::Panel(canvas, "Top10Sheet", 60, 100, 960, 1720, S::Card, PanelLook());
  ui.Top10Sheet = &sheet;
  GameObject& s = sheet.gameObject();
  ui.RatingForThisGame = &B::Label(s, "RatingForThisGame", S::Margin, 30, 840, 80, S::TitleSize, S::Ink);
  ui.Ratingforfree = &B::Label(s, "Ratingforfree", S::Margin, 110, 840, 60, S::BodySize, S::InkSoft);
  ui.TimerToDayZInTopTen = &B::Label(s, "TimerToDayZInTopTen", S::Margin, 170, 840, 60, S::BodySize, S::Accent);

  engine::Text** places[10] = {&ui.FirstPlaceScores,   &ui.SecondPlaceScores, &ui.ThirdPlaceScores,
                               &ui.FourthPlaceScores,  &ui.FivethPlaceScores, &ui.SixthPlaceScores,
                               &ui.SeventhPlaceScores, &ui.EightPlaceScores,  &ui.NinethPlaceScores,
                               &ui.TenthPlaceScores};
  const char* names[10] = {"FirstPlaceScores",   "SecondPlaceScores", "ThirdPlaceScores", "FourthPlaceScores",
                           "FivethPlaceScores",  "SixthPlaceScores",  "SeventhPlaceScores", "EightPlaceScores",
                           "NinethPlaceScores",  "TenthPlaceScores"};
  for (int i = 0; i < 10; ++i) {
    const float y = 250.0f + i * 88.0f;
    if (i % 2 == 0) {
      B::Box(s, "PlaceStripe" + std::to_string(i + 1), 30, y, 900, 84, Color::FromBytes(0, 0, 0, 14));
    }
    B::Label(s, "Place" + std::to_string(i + 1), S::Margin, y, 120, 84, S::ValueSize, S::Accent,
             TextAnchor::MiddleLeft, std::to_string(i + 1));
    *places[i] = &B::Label(s, names[i], 200, y, 700, 84, S::ValueSize, S::Ink, TextAnchor::MiddleRight, "-");
  }
  ui.Itistheratingforfreepizza =
      &B::Label(s, "Itistheratingforfreepizza", S::Margin, 1140, 840, 70, S::SmallSize, S::InkSoft);
  ui.Itisglobalrating = &B::Label(s, "Itisglobalrating", S::Margin, 1210, 840, 70, S::SmallSize, S::InkSoft);
  B::Icon(s, "OwnScoreIcon", S::Margin, 1300, 70, 70, "Score");
  ui.ScoreRecordCount = &B::Label(s, "ScoreRecordCount", 200, 1290, 700, 90, S::ValueSize, S::Ink,
                                  TextAnchor::MiddleRight);

  engine::Button& refresh = B::Button(s, N::RefreshButton, S::Margin, 1440, 560, 140, S::Accent);
  auto& cooldown = refresh.gameObject().AddComponent<screens::RefreshButton>();
  cooldown.button = &refresh;
  cooldown.Timer = &B::Caption(refresh, N::RefreshCaption, S::HeadingSize, S::Light, "Обновить");
  out.RefreshButton = &cooldown;
  refresh.onClick += [&cooldown, &ui] {
    cooldown.StartCooldawn();
    ui.SendEventRefreshZumiRating();
    if (ui.GameManager != nullptr) {
      ui.GameManager->ResetTop10SheetScores();
    }
  };
  engine::Button& close = B::Button(s, N::Top10CloseButton, 660, 1440, 240, 140, S::CardDark);
  B::Caption(close, "Top10CloseIcon", S::IconSize, S::Light, "✕");
  b.Click(close);
  b.Bind(close, [](screens::UIController& u) { u.Top10SheetOff(); });
}

void BuildInfo(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasInfo", InterfaceCanvas::Info, group);

  engine::Animator& panel = B::Panel(canvas, "InfoPanel", 40, 60, 1000, 1800, S::Card, PanelLook());
  ui.InfoPanel = &panel;
  GameObject& p = panel.gameObject();
  const float w = 1000 - 2 * S::Margin;
  ui.Info1 = &B::Label(p, "Info1", S::Margin, 20, w, 80, S::TitleSize, S::Ink);
  ui.Info2 = &B::Label(p, "Info2", S::Margin, 100, w, 120, S::BodySize - 4, S::InkSoft);
  ui.Info3 = &B::Label(p, "Info3", S::Margin, 225, w, 60, S::HeadingSize, S::Accent);
  engine::Text** roles[8] = {&ui.Info4, &ui.Info5, &ui.Info6, &ui.Info7, &ui.Info8, &ui.Info9, &ui.Info10, &ui.Info11};
  for (int i = 0; i < 8; ++i) {
    *roles[i] = &B::Label(p, "Info" + std::to_string(i + 4), S::Margin, 290.0f + i * 56.0f, w, 54, S::BodySize - 4,
                          S::Ink, TextAnchor::MiddleLeft);
  }
  ui.Info12 = &B::Label(p, "Info12", S::Margin, 750, w, 60, S::HeadingSize, S::Accent);
  ui.Info13 = &B::Label(p, "Info13", S::Margin, 810, w, 56, S::BodySize - 4, S::Ink);

  // The credited pages: one row per member with a button per network they are on,
  // then the organisations. The keys and addresses are settings of the build.
  const shared::BuildSettings settings = shared::BuildSettings::Current();
  std::set<std::string, std::less<>> members;
  for (const auto* table : {&settings.vkPages, &settings.telegramPages, &settings.instagramPages}) {
    for (const auto& entry : *table) {
      members.insert(entry.first);
    }
  }
  float y = 880;
  constexpr float rowH = 70;
  int row = 0;
  for (const std::string& member : members) {
    if (row == 4) {
      break;  // room for four rows
    }
    B::Label(p, "Member_" + member, S::Margin, y, 420, rowH, S::SmallSize, S::Ink, TextAnchor::MiddleLeft, member);
    float x = 500;
    auto link = [&](const auto& table, std::string_view network, auto call) {
      if (table.find(member) == table.end()) {
        return;
      }
      engine::Button& button = B::Button(p, std::string(network) + "_" + member, x, y + 5, 140, rowH - 10, S::CardDark);
      B::Caption(button, std::string(network) + "Icon_" + member, S::SmallSize - 4, S::Light, network);
      button.onClick += [&ui, member, call] { call(ui, member); };
      x += 150;
    };
    link(settings.vkPages, "VK", [](screens::UIController& u, const std::string& k) { u.VKLink(k); });
    link(settings.telegramPages, "TG", [](screens::UIController& u, const std::string& k) { u.TelegaLink(k); });
    link(settings.instagramPages, "IG", [](screens::UIController& u, const std::string& k) { u.InstaLink(k); });
    y += rowH;
    ++row;
  }
  float x = S::Margin;
  for (const auto& entry : settings.organisationPages) {
    if (x > 700) {
      break;
    }
    const std::string key = entry.first;
    engine::Button& button = B::Button(p, "MBinfo_" + key, x, 1170, 280, 90, S::CardDark);
    B::Caption(button, "MBinfoCaption_" + key, S::SmallSize - 4, S::Light, key);
    button.onClick += [&ui, key] { ui.MBinfo(key); };
    x += 300;
  }
  ui.Info14 = &B::Label(p, "Info14", S::Margin, 1275, w, 56, S::SmallSize, S::InkSoft);
  ui.Info15 = &B::Label(p, "Info15", S::Margin, 1330, w, 56, S::SmallSize, S::InkSoft);
  ui.Info16 = &B::Label(p, "Info16", S::Margin, 1385, w, 56, S::SmallSize, S::InkSoft);
  ui.Info17 = &B::Label(p, "Info17", S::Margin, 1445, w, 70, S::HeadingSize, S::Accent);
  engine::Button& rules = B::Button(p, N::RulesButton, S::Margin, 1580, 540, 150, S::Accent);
  ui.Rules1 = &B::Caption(rules, "Rules1", S::ButtonSize, S::Light);
  b.Click(rules);
  b.Bind(rules, [](screens::UIController& u) {
    u.RulesOn();
    u.SendEventRules();
  });
  engine::Button& close = B::Button(p, N::InfoCloseButton, 640, 1580, 300, 150, S::CardDark);
  B::Caption(close, "InfoCloseIcon", S::IconSize, S::Light, "✕");
  b.Click(close);
  b.Bind(close, [](screens::UIController& u) { u.InfoButtonOff(); });

  engine::Animator& rulesPanel = B::Panel(canvas, "Rules", 40, 100, 1000, 1720, S::Card, PanelLook());
  ui.Rules = &rulesPanel;
  GameObject& rp = rulesPanel.gameObject();
  ui.Rules2 = &B::Label(rp, "Rules2", S::Margin, 30, w, 100, S::TitleSize, S::Ink);
  ui.RulesCount = &B::Label(rp, "RulesCount", S::Margin, 150, w, 1300, S::BodySize, S::Ink, TextAnchor::UpperLeft);
  engine::Button& ok = B::Button(rp, N::RulesOkButton, 250, 1500, 500, 150, S::Accent);
  ui.GoodButton = &B::Caption(ok, "GoodButton", S::ButtonSize, S::Light);
  b.Click(ok);
  b.Bind(ok, [](screens::UIController& u) { u.RulesOff(); });
}

void BuildLanguage(const B& b, localisation::LangSystem* langSystem, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasLanguage", InterfaceCanvas::Language, group);
  engine::Animator& panel = B::Panel(canvas, "LanguagePanel", 140, 520, 800, 840, S::Card, PanelLook());
  ui.LanguagePanel = &panel;
  GameObject& p = panel.gameObject();
  ui.ChooseTheLanguage = &B::Label(p, "ChooseTheLanguage", S::Margin, 40, 680, 110, S::HeadingSize, S::Ink);
  engine::Button& russian = B::Button(p, N::RussianButton, 100, 190, 600, 140, S::CardDark);
  B::Caption(russian, "RussianCaption", S::ButtonSize, S::Light, "Русский");
  b.Click(russian);
  russian.onClick += [&ui, langSystem] {
    if (langSystem != nullptr) {
      langSystem->SwitchButtonRUS();
    }
    ui.RUSText();
  };
  engine::Button& english = B::Button(p, N::EnglishButton, 100, 370, 600, 140, S::CardDark);
  B::Caption(english, "EnglishCaption", S::ButtonSize, S::Light, "English");
  b.Click(english);
  english.onClick += [&ui, langSystem] {
    if (langSystem != nullptr) {
      langSystem->SwitchButtonENG();
    }
    ui.ENGText();
  };
  engine::Button& ok = B::Button(p, N::LanguageOkButton, 100, 620, 600, 150, S::Accent);
  ui.OK = &B::Caption(ok, "OK", S::ButtonSize, S::Light);
  b.Click(ok);
  b.Bind(ok, [](screens::UIController& u) {
    u.LanguageOff();
    u.StartBackOn();  // back to the menu when opened from its drawer
  });
}

void BuildAttempts(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasAttempts", InterfaceCanvas::Attempts, group);
  engine::Animator& panel =
      B::Panel(canvas, "Attempts", 90, 400, 900, 1120, S::Card, PanelLook("on", "off", false, {"OutOffAddAttempts"}));
  ui.Attempts = &panel;
  GameObject& p = panel.gameObject();
  ui.YetStroka = &B::Label(p, "YetStroka", S::Margin, 40, 780, 110, S::TitleSize - 6, S::Ink);
  ui.YetStroka2 = &B::Label(p, "YetStroka2", S::Margin, 160, 780, 70, S::BodySize, S::InkSoft);
  ui.BlaBlaBla = &B::Label(p, "BlaBlaBla", S::Margin, 230, 780, 100, S::ValueSize + 8, S::Accent);

  GameObject& offer = B::Node(p, "AttemtsOfAddObject", 0, 350, 900, 130);
  ui.AttemtsOfAddObject = &offer;
  ui.AttemtStroka = &B::Label(offer, "AttemtStroka", S::Margin, 0, 780, 130, S::BodySize, S::Ink);
  GameObject& count = B::Node(p, "AttemtsOfAddObject2", 0, 480, 900, 100);
  ui.AttemtsOfAddObject2 = &count;
  ui.AttemtStroka2 = &B::Label(count, "AttemtStroka2", S::Margin, 0, 560, 100, S::BodySize, S::InkSoft,
                               TextAnchor::MiddleLeft);
  ui.AttemtsOfAddCount = &B::Label(count, "AttemtsOfAddCount", 620, 0, 220, 100, S::ValueSize, S::Accent,
                                   TextAnchor::MiddleRight);

  B::Mark(p, N::NoAdsMark, 130, 610, 640, 210, panel, "OutOffAddAttempts");
  engine::Button& watch = B::Button(p, "WatchAdd", 150, 630, 600, 170, S::Accent);
  ui.WatchAdd = &watch;
  B::Caption(watch, "WatchAddIcon", S::IconSize + 10, S::Light, "▶");
  ui.AttemtsOfAddCount2 = &B::Label(watch.gameObject(), "AttemtsOfAddCount2", 440, 0, 140, 170, S::ValueSize,
                                    S::Light, TextAnchor::MiddleRight);
  b.BindGame(watch, [](game::GameManager& g) { g.ButtonPlayAdd(); });

  engine::Button& close = B::Button(p, N::AttemptsCloseButton, 150, 860, 600, 150, S::CardDark);
  B::Caption(close, "AttemptsCloseIcon", S::IconSize, S::Light, "✕");
  b.Bind(close, [](screens::UIController& u) { u.AttemptsOff(); });
}

void BuildOcenka(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasOcenka", InterfaceCanvas::Ocenka, group);
  // It stands in for a result panel, so it comes in after the crash as they do.
  engine::Animator& panel = B::Panel(canvas, "Ocenka", 140, 620, 800, 680, S::Card,
                                     PanelLook("on", "off", false, {}, {S::CrashViewSeconds, 0.0f}));
  ui.Ocenka = &panel;
  GameObject& p = panel.gameObject();
  ui.Doyoulikethisgame = &B::Label(p, "Doyoulikethisgame", S::Margin, 60, 680, 220, S::TitleSize - 6, S::Ink);
  engine::Button& good = B::Button(p, N::GoodOcenkaButton, 80, 360, 290, 220, S::Good);
  B::Caption(good, "GoodOcenkaIcon", S::IconSize + 40, S::Light, "✓");
  b.Bind(good, [](screens::UIController& u) {
    u.GoodOcenka();
    if (u.GameManager != nullptr) {
      u.GameManager->FirstOcenkaOff();
    }
  });
  engine::Button& bad = B::Button(p, N::BadOcenkaButton, 430, 360, 290, 220, S::Bad);
  B::Caption(bad, "BadOcenkaIcon", S::IconSize + 40, S::Light, "✕");
  b.Bind(bad, [](screens::UIController& u) {
    u.BadOcenka();
    if (u.GameManager != nullptr) {
      u.GameManager->FirstOcenkaOff();
    }
  });
}

engine::InputField& Field(GameObject& parent, std::string_view name, float y, int limit) {
  GameObject& object = B::Node(parent, name, S::Margin, y, 840, 110);
  object.AddComponent<engine::Image>().color = S::FieldBack;
  auto& field = object.AddComponent<engine::InputField>();
  field.characterLimit = limit;
  return field;
}

void BuildWinnerForm(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasPobeda", InterfaceCanvas::Pobeda, group);

  engine::Animator& entry = B::Panel(canvas, "SendPobeda", 60, 120, 960, 1680, S::Card,
                                     PanelLook("on", "off", false, {"Name", "Town", "Number", "Policity"}));
  ui.SendPobeda = &entry;
  GameObject& e = entry.gameObject();
  ui.CongratulationsThree = &B::Label(e, "CongratulationsThree", S::Margin, 30, 840, 130, S::HeadingSize, S::Accent);
  ui.NowYouBestRating = &B::Label(e, "NowYouBestRating", S::Margin, 160, 840, 90, S::BodySize, S::Ink);
  ui.Includename = &B::Label(e, "Includename", S::Margin, 250, 840, 110, S::SmallSize, S::InkSoft);

  struct Item {
    const char* label;
    engine::Text** caption;
    const char* mark;
    const char* field;
    engine::InputField** input;
    int limit;  // characters; room for any real name, town or number, not for a flood
  };
  const Item items[3] = {
      {"Name", &ui.Name, "NameMark", "NameOfWinnerField", &ui.NameOfWinnerField, 100},
      {"Town", &ui.Town, "TownMark", "TownOfWinnerField", &ui.TownOfWinnerField, 100},
      {"Phonenumber", &ui.Phonenumber, "NumberMark", "NumberOfWinnerField", &ui.NumberOfWinnerField, 32},
  };
  const char* triggers[3] = {"Name", "Town", "Number"};
  for (int i = 0; i < 3; ++i) {
    const float y = 380.0f + i * 220.0f;
    *items[i].caption = &B::Label(e, items[i].label, S::Margin, y, 840, 60, S::SmallSize, S::InkSoft,
                                  TextAnchor::MiddleLeft);
    B::Mark(e, items[i].mark, S::Margin - 10, y + 60, 860, 130, entry, triggers[i]);
    *items[i].input = &Field(e, items[i].field, y + 70, items[i].limit);
  }

  B::Mark(e, N::PolicityMark, S::Margin - 10, 1030, 860, 130, entry, "Policity");
  GameObject& toggle = B::Node(e, "Politic", S::Margin, 1050, 90, 90);
  toggle.AddComponent<engine::Image>().color = S::FieldBack;
  ui.Politic = &toggle.AddComponent<engine::Toggle>();
  engine::Button& policy = B::Button(e, N::PoliticButton, 170, 1050, 730, 90, S::CardDark);
  B::Bilingual(B::Caption(policy, "PoliticCaption", S::SmallSize + 2, S::Light), "Я согласен с политикой конфиденциальности",
               "I agree to the privacy policy");
  b.Bind(policy, [](screens::UIController& u) { u.PoliticButton(); });

  engine::Button& send = B::Button(e, N::SendButtonFirst, S::Margin, 1260, 560, 160, S::Accent);
  ui.Send = &B::Caption(send, "Send", S::ButtonSize, S::Light);
  b.BindGame(send, [](game::GameManager& g) { g.SendButtonFirst(); });
  engine::Button& close = B::Button(e, N::SendPobedaCloseButton, 660, 1260, 240, 160, S::CardDark);
  B::Caption(close, "SendPobedaCloseIcon", S::IconSize, S::Light, "✕");
  b.Bind(close, [](screens::UIController& u) { u.SendPobedaOffSecondVersion(); });

  engine::Animator& confirm = B::Panel(canvas, "SendPobedaSecond", 60, 320, 960, 1200, S::Card, PanelLook());
  ui.SendPobedaSecond = &confirm;
  GameObject& c = confirm.gameObject();
  ui.NowYouBestRatingTwo = &B::Label(c, "NowYouBestRatingTwo", S::Margin, 40, 840, 130, S::HeadingSize, S::Ink);
  engine::Text** echoes[3] = {&ui.NameOfWinner, &ui.TownOfWinner, &ui.NumberOfWinner};
  const char* echoNames[3] = {"NameOfWinner", "TownOfWinner", "NumberOfWinner"};
  for (int i = 0; i < 3; ++i) {
    B::Box(c, std::string(echoNames[i]) + "Back", S::Margin, 210.0f + i * 150.0f, 840, 120, Color::FromBytes(0, 0, 0, 14));
    *echoes[i] = &B::Label(c, echoNames[i], S::Margin + 20, 210.0f + i * 150.0f, 800, 120, S::ValueSize, S::Ink,
                           TextAnchor::MiddleLeft);
    (*echoes[i])->richText = false;  // what the player typed is shown as typed
  }
  engine::Button& edit = B::Button(c, N::PravkaButton, S::Margin, 960, 400, 160, S::CardDark);
  B::Caption(edit, "PravkaIcon", S::IconSize + 10, S::Light, "✎");
  b.BindGame(edit, [](game::GameManager& g) { g.PravkaButton(); });
  engine::Button& confirmSend = B::Button(c, N::SendButton, 500, 960, 400, 160, S::Accent);
  B::Caption(confirmSend, "SendIcon", S::IconSize + 10, S::Light, "✓");
  b.BindGame(confirmSend, [](game::GameManager& g) { g.SendButton(); });
}

void BuildVideo(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasVideo", InterfaceCanvas::Video, group);
  engine::Animator& panel = B::Panel(canvas, "VideoPlayer", 0, 0, S::Width, S::Height, Color::black(),
                                     PanelLook("CanvasWithVideoOn", "CanvasWithVideoOff"));
  ui.VideoPlayer = &panel;
  GameObject& screen = B::Box(panel.gameObject(), N::RewardVideo, 0, 460, S::Width, 1000, S::CardDark).gameObject();
  auto& video = screen.AddComponent<engine::VideoPlayer>();
  video.clip = std::string(audio::clips::RewardVideo);
  video.frameRate = 30.0;
  video.frameCount = static_cast<long long>(audio::clips::RewardVideoSeconds * 30.0f);
  ui.videoPlayer = &video;
  engine::Button& close = B::Button(panel.gameObject(), "ButtonOfCLoseAdd", 900, 80, 140, 140, S::Round);
  B::Caption(close, "ButtonOfCLoseAddIcon", S::IconSize, S::Light, "✕");
  b.BindGame(close, [](game::GameManager& g) { g.ButtonForCloseAdd(); });
  close.gameObject().SetActive(false);  // revealed 10 s into the video
  ui.ButtonOfCLoseAdd = &close.gameObject();
}

void BuildGreeting(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasPrivet", InterfaceCanvas::Privet, group);
  engine::Animator& panel = B::Panel(canvas, "PrivetFirst", 0, 0, S::Width, S::Height, S::Dim, PanelLook());
  ui.PrivetFirst = &panel;
  GameObject& card = B::Box(panel.gameObject(), "PrivetCard", 90, 560, 900, 800, S::Card).gameObject();
  ui.Wemakepizza = &B::Label(card, "Wemakepizza", S::Margin, 80, 780, 320, S::TitleSize, S::Ink);
  engine::Button& go = B::Button(card, N::PrivetFirstButton, 150, 500, 600, 180, S::Accent);
  ui.TapToPlayTwo = &B::Caption(go, "TapToPlayTwo", S::ButtonSize + 8, S::Light);
  b.Bind(go, [](screens::UIController& u) { u.FirstLaunch(); });
}

void BuildWrongVersion(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasWrongVersion", InterfaceCanvas::WrongVersion, group);
  engine::Animator& panel = B::Panel(canvas, "WrongVersionApp", 140, 560, 800, 800, S::Card, PanelLook());
  ui.WrongVersionApp = &panel;
  GameObject& p = panel.gameObject();
  B::Label(p, "WrongVersionIcon", S::Margin, 20, 680, 220, 160, S::Accent, TextAnchor::MiddleCenter, "⬆");
  B::Bilingual(B::Label(p, "WrongVersionText", S::Margin, 240, 680, 160, S::BodySize, S::Ink),
               "Вышла новая версия игры. Обновите её, чтобы играть.", "A new version of the game is out. Update it to play.");
  engine::Button& store = B::Button(p, N::InStoreButton, 100, 420, 600, 150, S::Accent);
  B::Caption(store, "InStoreIcon", S::IconSize + 10, S::Light, "↓");
  b.Bind(store, [](screens::UIController& u) {
    u.SendEventUpdateApp();
    u.InStore();
  });
  engine::Button& close = B::Button(p, N::WrongVersionCloseButton, 100, 610, 600, 130, S::CardDark);
  B::Caption(close, "WrongVersionCloseIcon", S::IconSize, S::Light, "✕");
  b.Bind(close, [](screens::UIController& u) { u.WrongVersionAppOff(); });
}

void BuildConnection(const B& b, engine::CanvasGroup** group) {
  screens::UIController& ui = b.ui;
  GameObject& canvas = B::CanvasRoot("CanvasServer", InterfaceCanvas::Server, group);

  // The blocker lies under the notice, so only the notice's button works.
  engine::Animator& block = B::Panel(canvas, "BlockCanvas", 0, 0, S::Width, S::Height, S::Dim, PanelLook(), false);
  ui.BlockCanvas = &block;
  GameObject& blockTap = B::Node(block.gameObject(), N::BlockCanvasButton, 0, 0, S::Width, S::Height);
  auto& catcher = blockTap.AddComponent<engine::Image>();
  catcher.color = Color(0.0f, 0.0f, 0.0f, 0.01f);  // catches taps, shows nothing
  b.Bind(blockTap.AddComponent<engine::Button>(), [](screens::UIController& u) {
    u.PanelForRecconectAttemption();
    u.SendEventTouchedBlockCanvas();
  });

  // The connection wait: a card that says what is going on, with a breathing dot.
  GameObject& loading = B::Box(canvas, "LoadServer", 140, 1330, 800, 150, S::CardDark).gameObject();
  ui.LoadServer = &loading;
  if (ui.TapToPlay != nullptr && ui.TapToPlay->gameObject().parent() != nullptr) {
    if (auto* look = ui.TapToPlay->gameObject().parent()->GetComponent<WaitingLook>()) {
      look->waiting = &loading;
    }
  }
  GameObject& pulse = B::Icon(loading, "LoadServerPulse", 40, 40, 70, 70, "Reconnect").gameObject();
  pulse.AddComponent<engine::Animator>(PulseLook());
  B::Bilingual(B::Label(loading, "LoadServerText", 130, 0, 640, 150, S::BodySize, S::Light, TextAnchor::MiddleLeft),
               "Подключаемся к рейтингу…", "Connecting to the rating…");

  // The error panel is modal: its dim layer over the whole screen takes the
  // taps around the card, so the menu below cannot start a run meanwhile and
  // the retry is the way on.
  GameObject& error = B::Box(canvas, "Oshibka", 0, 0, S::Width, S::Height, S::Dim, true).gameObject();
  ui.Oshibka = &error;
  GameObject& errorCard = B::Box(error, "OshibkaCard", 90, 700, 900, 540, S::CardDark, true).gameObject();
  ui.InternetErrorText3 =
      &B::Label(errorCard, "InternetErrorText3", S::Margin, 40, 780, 220, S::HeadingSize, S::Light);
  engine::Button& retry = B::Button(errorCard, N::RetryButton, 150, 320, 600, 160, S::Accent);
  ui.InternetErrorText4 = &B::Caption(retry, "InternetErrorText4", S::HeadingSize, S::Light);
  b.BindGame(retry, [](game::GameManager& g) { g.ResetTimetenSec(); });
  error.SetActive(false);

  // The rating is closed (the server refused access): said as such, not as a fault.
  engine::Animator& closed = B::Panel(canvas, "ServerIsOff", 90, 660, 900, 560, S::CardDark, PanelLook());
  ui.ServerIsOff = &closed;
  B::Icon(closed.gameObject(), "ServerIsOffIcon", 390, 40, 120, 120, "Trophy");
  B::Bilingual(B::Label(closed.gameObject(), "ServerIsOffTitle", S::Margin, 170, 780, 90, S::TitleSize - 6, S::AccentSoft),
               "Рейтинг закрыт", "The rating is closed");
  ui.InternetErrorText2 =
      &B::Label(closed.gameObject(), "InternetErrorText2", S::Margin, 270, 780, 250, S::BodySize, S::Light);

  auto noticeLook = PanelLook("on", "off", false, {"attention"});
  engine::Animator& notice = B::Panel(canvas, "BedaSinternetom", 90, 700, 900, 540, S::CardDark, noticeLook);
  ui.BedaSinternetom = &notice.gameObject();
  ui.InternetErrorText1 =
      &B::Label(notice.gameObject(), "InternetErrorText1", S::Margin, 40, 780, 220, S::HeadingSize, S::Light);
  B::Mark(notice.gameObject(), "AttentionMark", 0, 0, 900, 24, notice, "attention");
  engine::Button& reconnect = B::Button(notice.gameObject(), "ReconnectButton", 150, 320, 600, 160, S::Accent);
  B::Caption(reconnect, "ReconnectIcon", S::IconSize + 10, S::Light, "↻");
  ui.ReconnectButton = &reconnect;
  reconnect.onClick += [&ui] {
    ui.SendEventReconnect();
    if (ui.GameManager != nullptr) {
      ui.GameManager->Reconnect();
    }
  };

  GameObject& marker = B::Box(canvas, "BedaSinternetom2", 960, 70, 60, 60, S::Bad).gameObject();
  marker.SetActive(false);
  ui.BedaSinternetom2 = &marker;
}

}  // namespace

InterfaceLayout BuildInterfaceLayout(localisation::LangSystem* langSystem) {
  engine::AwakeBatch batch;  // every reference is in place before the first Awake
  InterfaceLayout out;
  auto& ui = GameObject::Create("UIController").AddComponent<screens::UIController>();
  out.UIController = &ui;
  const B b{ui};

  GameObject& camera = GameObject::Create("MainCamera");
  camera.tag = "MainCamera";
  ui.MainCamera = &camera.AddComponent<engine::Animator>(CameraLook());
  camera.AddComponent<CameraRig>();
  out.MainCamera = &camera;

  BuildQuizZone(b, out);
  BuildMenu(b, out);
  BuildResults(b);
  auto& locked = out.LockedCanvases;
  locked[0] = ui.CanvasVictorineZone;
  locked[1] = ui.CanvasStartBack;
  locked[2] = ui.CanvasScoreZone;
  BuildTop10(b, out, &locked[3]);
  BuildInfo(b, &locked[4]);
  BuildLanguage(b, langSystem, &locked[5]);
  BuildAttempts(b, &locked[6]);
  BuildOcenka(b, &locked[7]);
  BuildWinnerForm(b, &locked[8]);
  BuildVideo(b, &locked[9]);
  BuildGreeting(b, &locked[10]);
  BuildWrongVersion(b, &locked[11]);
  BuildConnection(b, &locked[12]);
  return out;
}

}  // namespace scenes
