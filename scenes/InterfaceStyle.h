#pragma once
// Every layout number and colour of scene 0's interface: the palette and type
// sizes, then one table per screen with the rectangle (and colour or type size)
// of each thing on it. Rects are in the portrait reference resolution
// (1080 x 1920, y down), relative to the parent named in the comment.

#include "engine/Color.h"

namespace scenes {

struct LayoutRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  // The same rect `steps` times `step` further down (rows of a list).
  constexpr LayoutRect Down(int steps, float step) const {
    return {x, y + static_cast<float>(steps) * step, w, h};
  }
};
struct BoxStyle {  // a panel, a box or a button face
  LayoutRect rect;
  engine::Color color;
};
struct TextStyle {  // a button's caption
  int size = 0;
  engine::Color color;
};
struct LabelStyle {
  LayoutRect rect;
  int size = 0;
  engine::Color color;
};
// A card's row: a caption on the left (RowCaptionShare of the inner width), its value on the right.
struct RowStyle {
  float y = 0;
  float cardWidth = 0;
  engine::Color caption;
  engine::Color value;
  float height = 100.0f;
};

struct InterfaceStyle {
  static constexpr float Width = 1080.0f;
  static constexpr float Height = 1920.0f;
  static constexpr float Margin = 60.0f;
  static constexpr float PanelFadeSeconds = 0.25f;
  static constexpr float MarkSeconds = 2.0f;         // a winner-form mark or the no-ads mark stays this long
  static constexpr float VerdictHoldSeconds = 0.9f;  // the quiz's last colours stay after a run's end
  static constexpr float CrashViewSeconds = 1.3f;    // the crash in full view before the results fade in
  static constexpr LayoutRect FullScreen{0, 0, Width, Height};

  // Colours: a dark blue night, warm pizza orange for the calls to action.
  static constexpr engine::Color Backdrop = engine::Color::FromBytes(18, 22, 48, 150);
  static constexpr engine::Color Dim = engine::Color::FromBytes(8, 10, 24, 190);
  static constexpr engine::Color Card = engine::Color::FromBytes(250, 247, 240, 255);
  static constexpr engine::Color CardDark = engine::Color::FromBytes(34, 40, 78, 235);
  static constexpr engine::Color Accent = engine::Color::FromBytes(255, 122, 26, 255);
  static constexpr engine::Color AccentSoft = engine::Color::FromBytes(255, 196, 120, 255);
  static constexpr engine::Color Good = engine::Color::FromBytes(46, 184, 114, 255);
  static constexpr engine::Color Bad = engine::Color::FromBytes(224, 67, 59, 255);
  static constexpr engine::Color Round = engine::Color::FromBytes(255, 255, 255, 60);
  static constexpr engine::Color Ink = engine::Color::FromBytes(34, 34, 46, 255);
  static constexpr engine::Color InkSoft = engine::Color::FromBytes(96, 98, 120, 255);
  static constexpr engine::Color Light = engine::Color::FromBytes(255, 255, 255, 255);
  static constexpr engine::Color FieldBack = engine::Color::FromBytes(255, 255, 255, 255);
  // The quiz view's resting colour.
  static constexpr engine::Color QuizBack = engine::Color::FromBytes(0, 0, 0, 200);
  static constexpr engine::Color Stripe = engine::Color::FromBytes(0, 0, 0, 14);  // every other row of a list
  static constexpr engine::Color TapCatcher{0.0f, 0.0f, 0.0f, 0.01f};  // catches taps, shows nothing

  static constexpr int TitleSize = 60;
  static constexpr int HeadingSize = 46;
  static constexpr int BodySize = 36;
  static constexpr int SmallSize = 28;
  static constexpr int ValueSize = 48;
  static constexpr int BigValueSize = 120;
  static constexpr int ButtonSize = 52;
  static constexpr int IconSize = 56;
  static constexpr int CaptionSize = 26;  // the smallest caption: 13 pixels at 540 x 960
  static constexpr float RowCaptionShare = 0.62f;
  static constexpr float RowValueShare = 0.38f;

  // The drawer's buttons: a picture above a caption (at least 12 pixels high at 540 x 960).
  static constexpr float DrawerButtonWidth = 150.0f;
  static constexpr float DrawerButtonHeight = 140.0f;
  static constexpr float DrawerButtonX = 10.0f;
  static constexpr float DrawerFirstSlot = 10.0f;
  static constexpr float DrawerSlotStep = 150.0f;
  static constexpr float DrawerIconSide = 76.0f;           // centred, without a caption
  static constexpr float DrawerCaptionedIconSide = 62.0f;  // with a caption under it
  static constexpr float DrawerCaptionedIconY = 12.0f;
  static constexpr LayoutRect DrawerCaption{4, 80, DrawerButtonWidth - 8, 52};

  // The run's screen: the quiz in the upper half, the runner in the lower half.
  static constexpr float QuizX = 40.0f;
  static constexpr float QuizWidth = 1000.0f;
  static constexpr float TimerY = 248.0f;
  static constexpr float QuestionY = 290.0f;
  static constexpr float QuestionHeight = 230.0f;
  static constexpr float AnswerY = 540.0f;
  static constexpr float AnswerHeight = 130.0f;
  static constexpr float AnswerStep = 146.0f;
  static constexpr float QuizBottom = AnswerY + 2 * AnswerStep + AnswerHeight;  // 962: the world shows below
};

// Each screen's table derives from InterfaceStyle to name the palette unqualified.
// The score strip, the question, its answers and the answer timer.
struct QuizZoneStyle : InterfaceStyle {
  static constexpr BoxStyle Zone{FullScreen, engine::Color::clear()};
  static constexpr BoxStyle ScoreStrip{{40, 30, 1000, 200}, CardDark};
  static constexpr BoxStyle Left{{24, 16, 80, 80}, Light};  // in the strip
  static constexpr LabelStyle Place{{110, 16, 170, 80}, ValueSize, Light};
  static constexpr BoxStyle Right{{286, 16, 80, 80}, Light};
  static constexpr LabelStyle Score{{620, 6, 356, 104}, 80, Accent};
  static constexpr LabelStyle PointsToPrize{{620, 112, 356, 44}, SmallSize, AccentSoft};
  static constexpr LabelStyle ScoreTable{{24, 100, 590, 96}, SmallSize, Light};
  static constexpr BoxStyle TextTable{{QuizX, QuestionY, QuizWidth, QuestionHeight}, QuizBack};
  static constexpr LabelStyle Question{{30, 10, QuizWidth - 60, QuestionHeight - 20}, HeadingSize - 6, Light};
  // The first answer; the others AnswerStep below the one before.
  static constexpr BoxStyle FirstAnswer{{QuizX, AnswerY, QuizWidth, AnswerHeight}, QuizBack};
  static constexpr TextStyle AnswerText{BodySize + 2, Light};
  static constexpr BoxStyle Timer{{QuizX, TimerY, QuizWidth, 26}, Round};
  static constexpr BoxStyle TimeBar{{0, 0, QuizWidth, 26}, Accent};  // in the timer
};

// The menu: the start panel, the play button and the drawer.
struct MenuStyle : InterfaceStyle {
  static constexpr BoxStyle StartBack{FullScreen, Backdrop};
  static constexpr LabelStyle Title{{200, 60, 680, 120}, HeadingSize, Light};
  static constexpr BoxStyle StartPanel{{60, 230, 960, 760}, CardDark};
  // In the start panel.
  static constexpr LabelStyle RatingTitle{{Margin, 20, 840, 80}, HeadingSize, AccentSoft};
  static constexpr RowStyle Place{110, 960, Light, Light};
  static constexpr RowStyle BestScore{200, 960, Light, Light};
  static constexpr RowStyle PointsToPrize{290, 960, Light, AccentSoft};
  static constexpr LayoutRect AttemptsIcon{Margin, 400, 60, 60};
  static constexpr LabelStyle Attempts{{Margin + 76, 380, 420, 100}, ValueSize, Light};
  static constexpr LabelStyle AttemptTimer{{560, 380, 340, 100}, BodySize, AccentSoft};
  static constexpr BoxStyle Pobeda{{Margin, 500, 840, 220}, Round};
  static constexpr TextStyle PobedaTimer{BodySize, Light};
  static constexpr BoxStyle Play{{190, 1560, 700, 190}, Accent};
  static constexpr TextStyle PlayCaption{ButtonSize + 12, Light};
  static constexpr BoxStyle More{{40, 60, 130, 130}, Round};
  static constexpr LayoutRect MoreIcon{30, 30, 70, 70};
  static constexpr BoxStyle Drawer{{40, 210, DrawerButtonWidth + 20, 920}, CardDark};
  static constexpr engine::Color DrawerFace = Round;
  static constexpr engine::Color SoundOffFace = Bad;
};

// A run's end: the three result cards, the rate prompt's place, the button bar.
struct ResultsStyle : InterfaceStyle {
  static constexpr float CardWidth = 900;
  static constexpr BoxStyle ScoreZone{FullScreen, Dim};
  static constexpr BoxStyle ResultCard{{90, 220, CardWidth, 1120}, Card};
  // No new record.
  static constexpr LabelStyle Title{{Margin, 40, 780, 90}, TitleSize, Ink};
  static constexpr LabelStyle Score{{Margin, 140, 780, 190}, BigValueSize, Accent};
  static constexpr RowStyle BestScore{380, CardWidth, InkSoft, Ink, 120};
  static constexpr RowStyle Place{520, CardWidth, InkSoft, Ink, 120};
  static constexpr RowStyle PointsToPrize{660, CardWidth, InkSoft, Accent, 160};
  static constexpr LabelStyle GoodLuck{{Margin, 900, 780, 140}, BodySize, Ink};
  // A new personal record.
  static constexpr LabelStyle RecordTitle{{Margin, 40, 780, 90}, TitleSize, Accent};
  static constexpr LabelStyle RecordNews{{Margin, 130, 780, 90}, HeadingSize, Ink};
  static constexpr LabelStyle RecordScore{{Margin, 230, 780, 190}, BigValueSize, Accent};
  static constexpr RowStyle RecordPlace{470, CardWidth, InkSoft, Ink, 120};
  static constexpr LabelStyle RecordTemp{{560, 585, 280, 50}, SmallSize, InkSoft};
  static constexpr LayoutRect RecordPizzaIcon{Margin, 695, 80, 80};
  static constexpr LabelStyle RecordPointsToPrize{{200, 680, 640, 110}, ValueSize, Accent};
  // A new record inside the top ten.
  static constexpr LabelStyle TopTitle{{Margin, 40, 780, 90}, TitleSize, Accent};
  static constexpr LabelStyle TopLine{{Margin, 130, 780, 80}, HeadingSize, Ink};
  static constexpr LabelStyle TopLine1{{Margin, 210, 780, 100}, BodySize, InkSoft};
  static constexpr LabelStyle TopScore{{Margin, 310, 780, 190}, BigValueSize, Accent};
  static constexpr RowStyle TopPlace{530, CardWidth, InkSoft, Ink, 120};
  static constexpr LabelStyle TopLine3{{Margin, 680, 780, 100}, BodySize, InkSoft};
  static constexpr LabelStyle TopLine4{{Margin, 790, 780, 100}, HeadingSize, Accent};
  // Under whichever card shows.
  static constexpr BoxStyle Restart{{90, 1400, CardWidth, 170}, Accent};
  static constexpr TextStyle RestartCaption{ButtonSize, Light};
  static constexpr BoxStyle Home{{90, 1600, CardWidth, 130}, CardDark};
  static constexpr TextStyle HomeCaption{HeadingSize, Light};
};

// The top ten.
struct Top10Style : InterfaceStyle {
  static constexpr BoxStyle Sheet{{60, 100, 960, 1720}, Card};
  static constexpr LabelStyle Title{{Margin, 30, 840, 80}, TitleSize, Ink};
  static constexpr LabelStyle Subtitle{{Margin, 110, 840, 60}, BodySize, InkSoft};
  static constexpr LabelStyle Timer{{Margin, 170, 840, 60}, BodySize, Accent};
  static constexpr float RowStep = 88.0f;  // each place one step below the one before
  static constexpr BoxStyle FirstStripe{{30, 250, 900, 84}, Stripe};
  static constexpr LabelStyle FirstPlace{{Margin, 250, 120, 84}, ValueSize, Accent};
  static constexpr LabelStyle FirstScore{{200, 250, 700, 84}, ValueSize, Ink};
  static constexpr LabelStyle ForPizza{{Margin, 1140, 840, 70}, SmallSize, InkSoft};
  static constexpr LabelStyle Global{{Margin, 1210, 840, 70}, SmallSize, InkSoft};
  static constexpr LayoutRect OwnScoreIcon{Margin, 1300, 70, 70};
  static constexpr LabelStyle OwnScore{{200, 1290, 700, 90}, ValueSize, Ink};
  static constexpr BoxStyle Refresh{{Margin, 1440, 560, 140}, Accent};
  static constexpr TextStyle RefreshCaption{HeadingSize, Light};
  static constexpr BoxStyle Close{{660, 1440, 240, 140}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
};

// The info panel with its credits and links, and the rules.
struct InfoStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{{40, 60, 1000, 1800}, Card};
  static constexpr float Inner = 1000 - 2 * Margin;
  static constexpr LabelStyle Info1{{Margin, 20, Inner, 80}, TitleSize, Ink};
  static constexpr LabelStyle Info2{{Margin, 100, Inner, 120}, BodySize - 4, InkSoft};
  static constexpr LabelStyle Info3{{Margin, 225, Inner, 60}, HeadingSize, Accent};
  // Eight roles, each RoleStep below the one before.
  static constexpr LabelStyle FirstRole{{Margin, 290, Inner, 54}, BodySize - 4, Ink};
  static constexpr float RoleStep = 56.0f;
  static constexpr LabelStyle Info12{{Margin, 750, Inner, 60}, HeadingSize, Accent};
  static constexpr LabelStyle Info13{{Margin, 810, Inner, 56}, BodySize - 4, Ink};
  // One row per credited member (room for MemberRows), a button per network they are on.
  static constexpr int MemberRows = 4;
  static constexpr float MemberRowStep = 70.0f;
  static constexpr LabelStyle FirstMember{{Margin, 880, 420, MemberRowStep}, SmallSize, Ink};
  static constexpr BoxStyle FirstMemberLink{{500, 885, 140, MemberRowStep - 10}, CardDark};
  static constexpr float MemberLinkStep = 150.0f;
  static constexpr TextStyle LinkCaption{SmallSize - 4, Light};
  // The organisations' buttons, side by side while they start left of OrganisationLastX.
  static constexpr BoxStyle FirstOrganisation{{Margin, 1170, 280, 90}, CardDark};
  static constexpr float OrganisationStep = 300.0f;
  static constexpr float OrganisationLastX = 700.0f;
  static constexpr LabelStyle Info14{{Margin, 1275, Inner, 56}, SmallSize, InkSoft};
  static constexpr LabelStyle Info15{{Margin, 1330, Inner, 56}, SmallSize, InkSoft};
  static constexpr LabelStyle Info16{{Margin, 1385, Inner, 56}, SmallSize, InkSoft};
  static constexpr LabelStyle Info17{{Margin, 1445, Inner, 70}, HeadingSize, Accent};
  static constexpr BoxStyle RulesButton{{Margin, 1580, 540, 150}, Accent};
  static constexpr TextStyle RulesCaption{ButtonSize, Light};
  static constexpr BoxStyle Close{{640, 1580, 300, 150}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
  // The rules.
  static constexpr BoxStyle Rules{{40, 100, 1000, 1720}, Card};
  static constexpr LabelStyle RulesTitle{{Margin, 30, Inner, 100}, TitleSize, Ink};
  static constexpr LabelStyle RulesText{{Margin, 150, Inner, 1300}, BodySize, Ink};
  static constexpr BoxStyle RulesOk{{250, 1500, 500, 150}, Accent};
  static constexpr TextStyle RulesOkCaption{ButtonSize, Light};
};

struct LanguageStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{{140, 520, 800, 840}, Card};
  static constexpr LabelStyle Title{{Margin, 40, 680, 110}, HeadingSize, Ink};
  static constexpr BoxStyle Russian{{100, 190, 600, 140}, CardDark};
  static constexpr BoxStyle English{{100, 370, 600, 140}, CardDark};
  static constexpr TextStyle Choice{ButtonSize, Light};
  static constexpr BoxStyle Ok{{100, 620, 600, 150}, Accent};
  static constexpr TextStyle OkCaption{ButtonSize, Light};
};

// Out of attempts: the offer of a reward video.
struct AttemptsStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{{90, 400, 900, 1120}, Card};
  static constexpr LabelStyle Title{{Margin, 40, 780, 110}, TitleSize - 6, Ink};
  static constexpr LabelStyle Subtitle{{Margin, 160, 780, 70}, BodySize, InkSoft};
  static constexpr LabelStyle Timer{{Margin, 230, 780, 100}, ValueSize + 8, Accent};
  static constexpr LayoutRect Offer{0, 350, 900, 130};
  static constexpr LabelStyle OfferText{{Margin, 0, 780, 130}, BodySize, Ink};  // in the offer
  static constexpr LayoutRect Count{0, 480, 900, 100};
  static constexpr LabelStyle CountText{{Margin, 0, 560, 100}, BodySize, InkSoft};  // in the count
  static constexpr LabelStyle CountValue{{620, 0, 220, 100}, ValueSize, Accent};
  static constexpr LayoutRect NoAdsMark{130, 610, 640, 210};
  static constexpr BoxStyle Watch{{150, 630, 600, 170}, Accent};
  static constexpr TextStyle WatchIcon{IconSize + 10, Light};
  static constexpr LabelStyle WatchCount{{440, 0, 140, 170}, ValueSize, Light};  // on the button
  static constexpr BoxStyle Close{{150, 860, 600, 150}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
};

// The rate-the-game prompt.
struct OcenkaStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{{140, 620, 800, 680}, Card};
  static constexpr LabelStyle Question{{Margin, 60, 680, 220}, TitleSize - 6, Ink};
  static constexpr BoxStyle GoodButton{{80, 360, 290, 220}, Good};
  static constexpr BoxStyle BadButton{{430, 360, 290, 220}, Bad};
  static constexpr TextStyle Icon{IconSize + 40, Light};
};

// The winner's form and its confirmation.
struct WinnerFormStyle : InterfaceStyle {
  static constexpr BoxStyle Entry{{60, 120, 960, 1680}, Card};
  static constexpr LabelStyle Title{{Margin, 30, 840, 130}, HeadingSize, Accent};
  static constexpr LabelStyle Best{{Margin, 160, 840, 90}, BodySize, Ink};
  static constexpr LabelStyle Include{{Margin, 250, 840, 110}, SmallSize, InkSoft};
  // Name, town and number, each FieldStep below the one before.
  static constexpr float FieldStep = 220.0f;
  static constexpr LabelStyle FirstFieldLabel{{Margin, 380, 840, 60}, SmallSize, InkSoft};
  static constexpr LayoutRect FirstFieldMark{Margin - 10, 440, 860, 130};
  static constexpr BoxStyle FirstField{{Margin, 450, 840, 110}, FieldBack};
  static constexpr LayoutRect PolicyMark{Margin - 10, 1030, 860, 130};
  static constexpr BoxStyle PolicyToggle{{Margin, 1050, 90, 90}, FieldBack};
  static constexpr BoxStyle Policy{{170, 1050, 730, 90}, CardDark};
  static constexpr TextStyle PolicyCaption{SmallSize + 2, Light};
  static constexpr BoxStyle Send{{Margin, 1260, 560, 160}, Accent};
  static constexpr TextStyle SendCaption{ButtonSize, Light};
  static constexpr BoxStyle Close{{660, 1260, 240, 160}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
  // The confirmation: what was typed, to send or to edit.
  static constexpr BoxStyle Confirm{{60, 320, 960, 1200}, Card};
  static constexpr LabelStyle ConfirmTitle{{Margin, 40, 840, 130}, HeadingSize, Ink};
  static constexpr float EchoStep = 150.0f;
  static constexpr BoxStyle FirstEchoBack{{Margin, 210, 840, 120}, Stripe};
  static constexpr LabelStyle FirstEcho{{Margin + 20, 210, 800, 120}, ValueSize, Ink};
  static constexpr BoxStyle Edit{{Margin, 960, 400, 160}, CardDark};
  static constexpr BoxStyle ConfirmSend{{500, 960, 400, 160}, Accent};
  static constexpr TextStyle ConfirmIcon{IconSize + 10, Light};
};

// The reward video.
struct VideoStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{FullScreen, engine::Color::black()};
  static constexpr BoxStyle Screen{{0, 460, Width, 1000}, CardDark};
  static constexpr double FrameRate = 30.0;
  static constexpr BoxStyle Close{{900, 80, 140, 140}, Round};
  static constexpr TextStyle CloseIcon{IconSize, Light};
};

// The first launch's greeting.
struct GreetingStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{FullScreen, Dim};
  static constexpr BoxStyle PrivetCard{{90, 560, 900, 800}, Card};
  static constexpr LabelStyle Text{{Margin, 80, 780, 320}, TitleSize, Ink};
  static constexpr BoxStyle Go{{150, 500, 600, 180}, Accent};
  static constexpr TextStyle GoCaption{ButtonSize + 8, Light};
};

// An app too old to play.
struct WrongVersionStyle : InterfaceStyle {
  static constexpr BoxStyle Panel{{140, 560, 800, 800}, Card};
  static constexpr LabelStyle Icon{{Margin, 20, 680, 220}, 160, Accent};
  static constexpr LabelStyle Text{{Margin, 240, 680, 160}, BodySize, Ink};
  static constexpr BoxStyle Store{{100, 420, 600, 150}, Accent};
  static constexpr TextStyle StoreIcon{IconSize + 10, Light};
  static constexpr BoxStyle Close{{100, 610, 600, 130}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
};

// The connection wait, its error, the closed rating and the lost connection.
struct ConnectionStyle : InterfaceStyle {
  static constexpr BoxStyle Block{FullScreen, Dim};
  static constexpr BoxStyle BlockTap{FullScreen, TapCatcher};
  static constexpr BoxStyle Loading{{140, 1330, 800, 150}, CardDark};
  static constexpr LayoutRect LoadingPulse{40, 40, 70, 70};
  static constexpr LabelStyle LoadingText{{130, 0, 640, 150}, BodySize, Light};
  static constexpr BoxStyle Error{FullScreen, Dim};
  static constexpr BoxStyle ErrorCard{{90, 700, 900, 540}, CardDark};
  static constexpr LabelStyle ErrorText{{Margin, 40, 780, 220}, HeadingSize, Light};
  static constexpr BoxStyle Retry{{150, 320, 600, 160}, Accent};
  static constexpr TextStyle RetryCaption{HeadingSize, Light};
  static constexpr BoxStyle Closed{{90, 660, 900, 560}, CardDark};
  static constexpr LayoutRect ClosedIcon{390, 40, 120, 120};
  static constexpr LabelStyle ClosedTitle{{Margin, 170, 780, 90}, TitleSize - 6, AccentSoft};
  static constexpr LabelStyle ClosedText{{Margin, 270, 780, 250}, BodySize, Light};
  static constexpr BoxStyle Notice{{90, 700, 900, 540}, CardDark};
  static constexpr LabelStyle NoticeText{{Margin, 40, 780, 220}, HeadingSize, Light};
  static constexpr LayoutRect AttentionMark{0, 0, 900, 24};
  static constexpr BoxStyle Reconnect{{150, 320, 600, 160}, Accent};
  static constexpr TextStyle ReconnectIcon{IconSize + 10, Light};
  // In the run strip's lower right corner, under the points to the prize (the run's
  // score sits above it) and above the menu's start panel.
  static constexpr BoxStyle Marker{{984, 186, 44, 44}, Bad};
};

// The showcase's guide (ShowcaseMenuLayout): the "?" that shows with the drawer, the
// Ravadevo's instructions it opens, and the loading screen on the way there.
struct ShowcaseGuideStyle : InterfaceStyle {
  static constexpr int CanvasOrder = 43;
  // Under the drawer's column, clear of the rating card and its tournament timer; its picture
  // centred as on the drawer's own buttons.
  static constexpr BoxStyle Ask{{50, 1140, DrawerButtonWidth, DrawerButtonHeight}, Accent};
  static constexpr BoxStyle AskIcon{
      {(DrawerButtonWidth - DrawerIconSide) / 2, (DrawerButtonHeight - DrawerIconSide) / 2, DrawerIconSide,
       DrawerIconSide},
      Light};
  static constexpr BoxStyle Instruct{{60, 260, 960, 1400}, Card};
  static constexpr LabelStyle InstructTitle{{40, 40, 880, 110}, TitleSize, Accent};
  static constexpr LabelStyle InstructText{{40, 170, 880, 760}, BodySize, Ink};
  static constexpr BoxStyle Go{{130, 1050, 700, 180}, Accent};
  static constexpr TextStyle GoCaption{ButtonSize - 4, Light};
  static constexpr BoxStyle Close{{830, 20, 110, 110}, CardDark};
  static constexpr TextStyle CloseIcon{IconSize, Light};
  static constexpr BoxStyle Loading{FullScreen, Dim};
  static constexpr LabelStyle LoadingText{{60, 880, 960, 160}, TitleSize, Light};
};

}  // namespace scenes
