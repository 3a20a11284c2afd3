// The run's screens: the quiz zone over the track, and the results at a run's end.
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Graphic.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "scenes/InterfaceBuilder.h"
#include "scenes/InterfaceScreens.h"
#include "screens/UIController.h"

namespace scenes {

using namespace build;
using N = InterfaceNames;

void BuildQuizZone(screens::UIController& ui, InterfaceLayout& out) {
  using S = QuizZoneStyle;
  GameObject& canvas =
      CanvasRoot("CanvasVictorineZone", InterfaceCanvas::VictorineZone, &ui.CanvasVictorineZone);

  // At a run's end the zone keeps its verdict (green, red) on screen a moment.
  engine::Animator& zone = Panel(canvas, "VictorineZone", S::Zone,
                                 PanelLook("on", "off", false, {}, {0.0f, S::VerdictHoldSeconds}), false);
  ui.VictorineZone = &zone;
  out.VictorineZone = &zone;
  GameObject& z = zone.gameObject();

  // The run's screen is split in two: the score strip, the question and its answers in
  // the upper half, the runner and the track coming toward it in the lower half (the
  // run camera frames the runner there), so a jump and a crash are always in sight.
  GameObject& strip = Box(z, "ScoreStrip", S::ScoreStrip).gameObject();
  ui.Left = &Box(strip, "Left", S::Left);
  ui.Left->sprite = ui.Attention;
  ui.PlaceInVictorineZOne = &Label(strip, "PlaceInVictorineZOne", S::Place);
  ui.Right = &Box(strip, "Right", S::Right);
  ui.Right->sprite = ui.Attention;
  ui.CurrentRatingInGame = &Label(strip, "CurrentRatingInGame", S::Score, TextAnchor::MiddleRight, "0");
  ui.DoHalyavnoyPizzaCountInGame =
      &Label(strip, "DoHalyavnoyPizzaCountInGame", S::PointsToPrize, TextAnchor::MiddleRight);
  ui.VictorineScoreTablerText =
      &Label(strip, "VictorineScoreTablerText", S::ScoreTable, TextAnchor::MiddleLeft);

  // The question and its three answers under the strip. The answers keep their colours
  // when they cannot be tapped: resting, tapped, right and wrong stay told apart.
  GameObject& table = Box(z, N::TextTable, S::TextTable).gameObject();
  out.TextTable = &table;
  out.QuestionText = &Label(table, N::QuestionText, S::Question);
  out.QuestionText->richText = false;
  const char* buttons[3] = {"FirstAnswerButton", "SecondAnswerButton", "ThirdAnswerButton"};
  const char* labels[3] = {"FirstAnswerText", "SecondAnswerText", "ThirdAnswerText"};
  engine::Button** fields[3] = {&ui.FirstAnswerButton, &ui.SecondAnswerButton, &ui.ThirdAnswerButton};
  for (int i = 0; i < 3; ++i) {
    engine::Button& answer =
        Button(z, buttons[i], {S::FirstAnswer.rect.Down(i, S::AnswerStep), S::FirstAnswer.color});
    answer.transition = engine::Selectable::Transition::None;
    engine::Text& text = Caption(answer, labels[i], S::AnswerText);
    text.richText = false;
    *fields[i] = &answer;
    out.AnswerButton[i] = &answer;
    out.Answer[i] = &text;
  }

  // The answer timer: a bar between the strip and the question.
  engine::Animator& timer = Panel(canvas, "Timer", S::Timer,
                                  PanelLook("on", "off", false, {}, {0.0f, S::VerdictHoldSeconds}), false);
  ui.Timer = &timer;
  GameObject& bar = Node(timer.gameObject(), N::TimeBar, S::TimeBar.rect);
  bar.AddComponent<engine::Image>().color = S::TimeBar.color;
  out.Timer = &bar.AddComponent<engine::Slider>();
  out.Timer->interactable = false;  // a display, not a control
}

void BuildResults(screens::UIController& ui, InterfaceButtons& buttons) {
  using S = ResultsStyle;
  GameObject& canvas = CanvasRoot("CanvasScoreZone", InterfaceCanvas::ScoreZone, &ui.CanvasScoreZone);
  // The results come in once the crash has been seen.
  engine::Animator& zone = Panel(canvas, "ScoreZone", S::ScoreZone,
                                 PanelLook("on", "off", false, {}, {S::CrashViewSeconds, 0.0f}));
  ui.ScoreZone = &zone;
  GameObject& z = zone.gameObject();

  // No new record.
  engine::Animator& result = Panel(z, "Result", S::ResultCard, PanelLook());
  ui.Result = &result;
  GameObject& r = result.gameObject();
  ui.Yourresults = &Label(r, "Yourresults", S::Title);
  ui.CurrentRatingInRestartMenuResult = &Label(r, "CurrentRatingInRestartMenuResult", S::Score);
  Row(r, S::BestScore, ui.Thebestscoreofthegame, "Thebestscoreofthegame", ui.BestRatingInRestartMenuResult,
      "BestRatingInRestartMenuResult");
  Row(r, S::Place, ui.Youpositionoftherating, "Youpositionoftherating", ui.PositionCountResult,
      "PositionCountResult");
  Row(r, S::PointsToPrize, ui.Youneedsomanypointstogetafreepizza, "Youneedsomanypointstogetafreepizza",
      ui.DoHalyavnoyPizzaCountResult, "DoHalyavnoyPizzaCountResult");
  ui.wewishgoodluck = &Label(r, "wewishgoodluck", S::GoodLuck);

  // A new personal record.
  engine::Animator& record = Panel(z, "ResultRecord", S::ResultCard, PanelLook());
  ui.ResultRecord = &record;
  GameObject& rr = record.gameObject();
  ui.CongratulationsTwo = &Label(rr, "CongratulationsTwo", S::RecordTitle);
  ui.Youhaveanewrecord = &Label(rr, "Youhaveanewrecord", S::RecordNews);
  ui.BestRatingInRestartMenuResultRecord = &Label(rr, "BestRatingInRestartMenuResultRecord", S::RecordScore);
  Row(rr, S::RecordPlace, ui.YoupositionoftheratingTwo, "YoupositionoftheratingTwo", ui.RatingInRestartMenu,
      "RatingInRestartMenu");
  ui.Temp = &Label(rr, "Temp", S::RecordTemp, TextAnchor::MiddleRight);
  Icon(rr, "RecordPizzaIcon", S::RecordPizzaIcon, "Pizza");
  ui.DoHalyavnoyPizzaCountResultRecord =
      &Label(rr, "DoHalyavnoyPizzaCountResultRecord", S::RecordPointsToPrize, TextAnchor::MiddleRight);

  // A new record inside the top ten.
  engine::Animator& top = Panel(z, "ResultRecordTop10", S::ResultCard, PanelLook());
  ui.ResultRecordTop10 = &top;
  GameObject& t = top.gameObject();
  ui.Congratulations = &Label(t, "Congratulations", S::TopTitle);
  ui.YouAreOnThe = &Label(t, "YouAreOnThe", S::TopLine);
  ui.YouAreOnThe1 = &Label(t, "YouAreOnThe1", S::TopLine1);
  ui.RecordInTOP10 = &Label(t, "RecordInTOP10", S::TopScore);
  Row(t, S::TopPlace, ui.YouAreOnThe2, "YouAreOnThe2", ui.YourPlace, "YourPlace");
  ui.YouAreOnThe3 = &Label(t, "YouAreOnThe3", S::TopLine3);
  ui.YouAreOnThe4 = &Label(t, "YouAreOnThe4", S::TopLine4);

  // One button bar under whichever result shows.
  buttons.restart = &CaptionedButton(z, N::RestartButton, S::Restart, "TapToPlayThree", S::RestartCaption,
                                     ui.TapToPlayThree);
  buttons.home = &CaptionedButton(z, N::HomeButton, S::Home, "YetDomoy", S::HomeCaption, ui.YetDomoy);
}

}  // namespace scenes
