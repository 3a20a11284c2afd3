// The panels over the menu and the run: out of attempts, the rate prompt, the
// winner's form, the reward video, the first launch's greeting and the version check.
#include <string>

#include "audio/Clips.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/VideoPlayer.h"
#include "scenes/InterfaceBuilder.h"
#include "scenes/InterfaceScreens.h"
#include "screens/UIController.h"

namespace scenes {

using namespace build;
using N = InterfaceNames;

// Builds the out-of-attempts panel: its texts, the advert offer with its counter, the watch button
// and the close button. The panel's look carries one mark trigger, "OutOffAddAttempts", besides
// "on" and "off". Marks start from any state and end in "Shown", so that trigger belongs to a
// panel already on screen.
void BuildAttempts(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = AttemptsStyle;
  GameObject& canvas = CanvasRoot("CanvasAttempts", InterfaceCanvas::Attempts, group);
  engine::Animator& panel =
      Panel(canvas, "Attempts", S::Panel, PanelLook("on", "off", false, {"OutOffAddAttempts"}));
  ui.Attempts = &panel;
  GameObject& p = panel.gameObject();
  ui.YetStroka = &Label(p, "YetStroka", S::Title);
  ui.YetStroka2 = &Label(p, "YetStroka2", S::Subtitle);
  ui.BlaBlaBla = &Label(p, "BlaBlaBla", S::Timer);

  // The offer and the counter each get a node of their own, and the controller receives the node
  // as well as the texts in it, so a whole group can be switched at once.
  GameObject& offer = Node(p, "AttemtsOfAddObject", S::Offer);
  ui.AttemtsOfAddObject = &offer;
  ui.AttemtStroka = &Label(offer, "AttemtStroka", S::OfferText);
  GameObject& count = Node(p, "AttemtsOfAddObject2", S::Count);
  ui.AttemtsOfAddObject2 = &count;
  ui.AttemtStroka2 = &Label(count, "AttemtStroka2", S::CountText, TextAnchor::MiddleLeft);
  ui.AttemtsOfAddCount = &Label(count, "AttemtsOfAddCount", S::CountValue, TextAnchor::MiddleRight);

  // The trigger name must be spelled as in the PanelLook call above, which turns it into the state
  // "MarkOutOffAddAttempts". With another spelling the panel would have no such state.
  Mark(p, N::NoAdsMark, S::NoAdsMark, panel, "OutOffAddAttempts");
  engine::Button& watch = FixedTextButton(p, "WatchAdd", S::Watch, "WatchAddIcon", S::WatchIcon, "▶");
  ui.WatchAdd = &watch;
  // This second counter is a child of the watch button, so it belongs to the button and not to the
  // counter group above.
  ui.AttemtsOfAddCount2 =
      &Label(watch.gameObject(), "AttemtsOfAddCount2", S::WatchCount, TextAnchor::MiddleRight);
  buttons.watchAdd = &watch;

  buttons.attemptsClose =
      &FixedTextButton(p, N::AttemptsCloseButton, S::Close, "AttemptsCloseIcon", S::CloseIcon, "✕");
}

// Builds the rate prompt with its two answers. On "on" the panel goes to "Wait" for
// CrashViewSeconds, still hidden, and only then fades in. An "off" during that wait goes straight
// to "Hidden", so the prompt never appears. The second timing is zero, so hiding starts at once.
void BuildOcenka(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = OcenkaStyle;
  GameObject& canvas = CanvasRoot("CanvasOcenka", InterfaceCanvas::Ocenka, group);
  // It stands in for a result panel, so it comes in after the crash as they do.
  engine::Animator& panel =
      Panel(canvas, "Ocenka", S::Panel, PanelLook("on", "off", false, {}, {S::CrashViewSeconds, 0.0f}));
  ui.Ocenka = &panel;
  GameObject& p = panel.gameObject();
  ui.Doyoulikethisgame = &Label(p, "Doyoulikethisgame", S::Question);
  buttons.goodOcenka =
      &FixedTextButton(p, N::GoodOcenkaButton, S::GoodButton, "GoodOcenkaIcon", S::Icon, "✓");
  buttons.badOcenka = &FixedTextButton(p, N::BadOcenkaButton, S::BadButton, "BadOcenkaIcon", S::Icon, "✕");
}

// Builds the winner's form as two sibling panels on one canvas: SendPobeda, where the details are
// typed, and SendPobedaSecond, where they are shown again before sending. Both start hidden and
// have separate animators, so moving between them means hiding one and showing the other. They
// share the canvas group returned in `group`.
void BuildWinnerForm(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = WinnerFormStyle;
  GameObject& canvas = CanvasRoot("CanvasPobeda", InterfaceCanvas::Pobeda, group);

  // Four marks, one for each thing that can be pointed out: the three fields and the policy
  // consent. Each becomes a state, for example "MarkTown", that returns to "Shown".
  engine::Animator& entry = Panel(canvas, "SendPobeda", S::Entry,
                                  PanelLook("on", "off", false, {"Name", "Town", "Number", "Policity"}));
  ui.SendPobeda = &entry;
  GameObject& e = entry.gameObject();
  ui.CongratulationsThree = &Label(e, "CongratulationsThree", S::Title);
  ui.NowYouBestRating = &Label(e, "NowYouBestRating", S::Best);
  ui.Includename = &Label(e, "Includename", S::Include);

  // One line of the form. `label` and `field` are object names, `mark` names the flashing sign and
  // `trigger` the panel trigger that sets it off. The double pointers are addresses of controller
  // fields for the loop to fill.
  struct Item {
    const char* label;
    engine::Text** caption;
    const char* mark;
    const char* trigger;
    const char* field;
    engine::InputField** input;
    int limit;  // characters; room for any real name, town or number, not for a flood
  };
  // The triggers must match the PanelLook list above. They are not always the label: the phone
  // line is labelled "Phonenumber" but its trigger is "Number".
  const Item items[3] = {
      {"Name", &ui.Name, "NameMark", "Name", "NameOfWinnerField", &ui.NameOfWinnerField, 100},
      {"Town", &ui.Town, "TownMark", "Town", "TownOfWinnerField", &ui.TownOfWinnerField, 100},
      {"Phonenumber", &ui.Phonenumber, "NumberMark", "Number", "NumberOfWinnerField", &ui.NumberOfWinnerField,
       32},
  };
  // Line i lies i FieldSteps below the first, so the phone line (i = 2) is two steps down. Label,
  // mark and input move by the same step and stay aligned.
  for (int i = 0; i < 3; ++i) {
    const Item& item = items[i];
    *item.caption = &Label(
        e, item.label,
        {S::FirstFieldLabel.rect.Down(i, S::FieldStep), S::FirstFieldLabel.size, S::FirstFieldLabel.color},
        TextAnchor::MiddleLeft);
    Mark(e, item.mark, S::FirstFieldMark.Down(i, S::FieldStep), entry, item.trigger);
    *item.input =
        &Field(e, item.field, {S::FirstField.rect.Down(i, S::FieldStep), S::FirstField.color}, item.limit);
  }

  // The consent has a mark but no input field, so it stays outside the table.
  Mark(e, N::PolicityMark, S::PolicyMark, entry, "Policity");
  // The toggle and the policy text are separate controls: the toggle holds the consent and goes to
  // the controller, while the text is a button with an operation of its own.
  GameObject& toggle = Node(e, "Politic", S::PolicyToggle.rect);
  toggle.AddComponent<engine::Image>().color = S::PolicyToggle.color;
  ui.Politic = &toggle.AddComponent<engine::Toggle>();
  engine::Button& policy = Button(e, N::PoliticButton, S::Policy);
  // The controller has no field for this caption, so both languages are given here.
  Bilingual(Caption(policy, "PoliticCaption", S::PolicyCaption), "Я согласен с политикой конфиденциальности",
            "I agree to the privacy policy");
  buttons.policy = &policy;

  buttons.sendFirst = &CaptionedButton(e, N::SendButtonFirst, S::Send, "Send", S::SendCaption, ui.Send);
  buttons.sendPobedaClose =
      &FixedTextButton(e, N::SendPobedaCloseButton, S::Close, "SendPobedaCloseIcon", S::CloseIcon, "✕");

  engine::Animator& confirm = Panel(canvas, "SendPobedaSecond", S::Confirm, PanelLook());
  ui.SendPobedaSecond = &confirm;
  GameObject& c = confirm.gameObject();
  ui.NowYouBestRatingTwo = &Label(c, "NowYouBestRatingTwo", S::ConfirmTitle);
  // `echoes` and `echoNames` run in parallel, in the same order as the form's lines: name, town,
  // number.
  engine::Text** echoes[3] = {&ui.NameOfWinner, &ui.TownOfWinner, &ui.NumberOfWinner};
  const char* echoNames[3] = {"NameOfWinner", "TownOfWinner", "NumberOfWinner"};
  for (int i = 0; i < 3; ++i) {
    Box(c, std::string(echoNames[i]) + "Back",
        {S::FirstEchoBack.rect.Down(i, S::EchoStep), S::FirstEchoBack.color});
    *echoes[i] = &Label(c, echoNames[i],
                        {S::FirstEcho.rect.Down(i, S::EchoStep), S::FirstEcho.size, S::FirstEcho.color},
                        TextAnchor::MiddleLeft);
    (*echoes[i])->richText = false;  // what the player typed is shown as typed
  }
  // The confirm panel has its own pair of buttons, one to edit and one to send. The entry panel's
  // send button is a different one, kept in `sendFirst`.
  buttons.pravka = &FixedTextButton(c, N::PravkaButton, S::Edit, "PravkaIcon", S::ConfirmIcon, "✎");
  buttons.send = &FixedTextButton(c, N::SendButton, S::ConfirmSend, "SendIcon", S::ConfirmIcon, "✓");
}

// Builds the reward video's panel. Its look answers to "CanvasWithVideoOn" and
// "CanvasWithVideoOff" in place of the usual triggers, so firing "on" or "off" at it does nothing.
void BuildVideo(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = VideoStyle;
  GameObject& canvas = CanvasRoot("CanvasVideo", InterfaceCanvas::Video, group);
  engine::Animator& panel =
      Panel(canvas, "VideoPlayer", S::Panel, PanelLook("CanvasWithVideoOn", "CanvasWithVideoOff"));
  ui.VideoPlayer = &panel;
  GameObject& screen = Box(panel.gameObject(), N::RewardVideo, S::Screen).gameObject();
  // Two controller fields differ only in their first letter: `VideoPlayer` is the panel's
  // animator, `videoPlayer` this component.
  auto& video = screen.AddComponent<engine::VideoPlayer>();
  video.clip = std::string(audio::clips::RewardVideo);
  video.frameRate = S::FrameRate;
  // The frame count is the clip's length times the frame rate, and the cast drops any fraction:
  // 30.5 seconds at 25 frames would give 762, not 762.5. A new clip needs its length constant
  // updated too.
  video.frameCount =
      static_cast<long long>(audio::clips::RewardVideoSeconds * static_cast<float>(S::FrameRate));
  ui.videoPlayer = &video;
  engine::Button& close = FixedTextButton(panel.gameObject(), "ButtonOfCLoseAdd", S::Close,
                                          "ButtonOfCLoseAddIcon", S::CloseIcon, "✕");
  close.gameObject().SetActive(false);  // revealed 10 s into the video
  // The controller gets the object, not the button, because an inactive button is revealed by
  // activating its object.
  ui.ButtonOfCLoseAdd = &close.gameObject();
  buttons.closeAdd = &close;
}

// Builds the greeting. The animator is on the outer panel and the content sits in a card inside
// it, so one trigger shows or hides the whole greeting. It starts hidden.
void BuildGreeting(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = GreetingStyle;
  GameObject& canvas = CanvasRoot("CanvasPrivet", InterfaceCanvas::Privet, group);
  engine::Animator& panel = Panel(canvas, "PrivetFirst", S::Panel, PanelLook());
  ui.PrivetFirst = &panel;
  GameObject& card = Box(panel.gameObject(), "PrivetCard", S::PrivetCard).gameObject();
  ui.Wemakepizza = &Label(card, "Wemakepizza", S::Text);
  buttons.privetFirst =
      &CaptionedButton(card, N::PrivetFirstButton, S::Go, "TapToPlayTwo", S::GoCaption, ui.TapToPlayTwo);
}

// Builds the version notice, hidden until its "on" trigger. Only the animator goes to the
// controller: the icon is a fixed sign and the message carries both languages itself.
void BuildWrongVersion(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = WrongVersionStyle;
  GameObject& canvas = CanvasRoot("CanvasWrongVersion", InterfaceCanvas::WrongVersion, group);
  engine::Animator& panel = Panel(canvas, "WrongVersionApp", S::Panel, PanelLook());
  ui.WrongVersionApp = &panel;
  GameObject& p = panel.gameObject();
  Label(p, "WrongVersionIcon", S::Icon, TextAnchor::MiddleCenter, "⬆");
  Bilingual(Label(p, "WrongVersionText", S::Text), "Вышла новая версия игры. Обновите её, чтобы играть.",
            "A new version of the game is out. Update it to play.");
  buttons.inStore = &FixedTextButton(p, N::InStoreButton, S::Store, "InStoreIcon", S::StoreIcon, "↓");
  buttons.wrongVersionClose =
      &FixedTextButton(p, N::WrongVersionCloseButton, S::Close, "WrongVersionCloseIcon", S::CloseIcon, "✕");
}

}  // namespace scenes
