// The menu's rating, attempts and timer displays: the game controller computes
// every value; these only format and write. Units follow Statistic::Russian at
// the moment of the call.

#include <array>

#include "engine/Button.h"
#include "engine/Text.h"
#include "screens/NumberText.h"
#include "screens/UIController.h"
#include "screens/UIControllerParts.h"
#include "shared/Statistic.h"

namespace screens {

using parts::Write;
using shared::Statistic;

// Builds three texts one after another in scratch_, which is cleared before each because the
// appends add to what it already holds. With rating 3 and placeCount 120 the English texts are "3
// from 120", "3" and "119".
void UIController::SetRatingInMenu(int rating, int placeCount) {
  scratch_.clear();
  AppendInt(scratch_, rating);
  scratch_ += Statistic::Russian ? " из " : " from ";
  AppendInt(scratch_, placeCount);
  Write(RatingInMenu, scratch_);

  scratch_.clear();
  AppendInt(scratch_, rating);
  Write(RatingInRestartMenu, scratch_);

  scratch_.clear();
  // Widened before the subtraction, so even the smallest int cannot overflow. A placeCount of 0
  // writes "-1".
  AppendInt(scratch_, static_cast<long long>(placeCount) - 1);
  Write(Temp, scratch_);
}

void UIController::PositionCount(int positionCount) {
  const std::string text = IntText(positionCount);
  Write(PositionCountResult, text);
  Write(YourPlace, text);
}

void UIController::SetBestRating(int bestRating) {
  const std::string text = IntText(bestRating);
  for (engine::Text* field : {BestRatingInMenu, BestRatingInRestartMenuResult,
                              BestRatingInRestartMenuResultRecord, ScoreRecordCount, RecordInTOP10}) {
    Write(field, text);
  }
}

void UIController::SetCurrentRatingInGame(int currentRatingInGame) {
  Write(CurrentRatingInGame, IntText(currentRatingInGame));
}

void UIController::SetCurrentRating(int currentRating) {
  Write(CurrentRatingInRestartMenuResult, IntText(currentRating));
}

void UIController::SetDoHalyavnoyPizzaCount(float doHalyavnoyPizzaCount) {
  // Zero and negative values show as "1"; so does NaN, because the comparison is false for it.
  const std::string text = doHalyavnoyPizzaCount > 0.0f ? FloatText(doHalyavnoyPizzaCount) : std::string("1");
  for (engine::Text* field : {DoHalyavnoyPizzaCountInMenu, DoHalyavnoyPizzaCountResult,
                              DoHalyavnoyPizzaCountResultRecord, DoHalyavnoyPizzaCountInGame}) {
    Write(field, text);
  }
}

void UIController::SetAttemptsInMenu(int attempts) {
  scratch_.clear();
  AppendInt(scratch_, attempts);
  // The 5 is part of the text and does not come from the caller, so a new limit must be changed
  // here as well.
  scratch_ += Statistic::Russian ? " из 5" : " from 5";
  Write(AtemmptsInMenu, scratch_);
}

// The button follows AttemtsAdd alone, while the two offer objects also need Attemts to be used
// up. With AttemtsAdd 2 and Attemts 3 the button works but the offer is hidden; when Attemts
// reaches 0 the offer appears.
void UIController::CheckForAttemts(int AttemtsAdd, int /*maxAttempts*/, int Attemts) {
  if (WatchAdd != nullptr) {
    WatchAdd->interactable = AttemtsAdd > 0;
  }
  const std::string count = IntText(AttemtsAdd);
  Write(AttemtsOfAddCount, count);
  Write(AttemtsOfAddCount2, count);
  const bool offer = Attemts <= 0 && AttemtsAdd > 0;
  parts::SetActive(AttemtsOfAddObject, offer);
  parts::SetActive(AttemtsOfAddObject2, offer);
}

void UIController::OutOffAttemptsAdd() { parts::Fire(Attempts, "OutOffAddAttempts"); }

// Writes a long text with seconds and a short one without. For 2, 5, 7, 9 in English the long one
// ends in "2d, 5h, 7min, 9sec," and the short one is "2d, 5h, 7min".
void UIController::SetTimerInMenu(int Days, int Hours, int Minutes, int Secconds) {
  const bool ru = Statistic::Russian;
  // Only appends, so scratch_ must be cleared before the call; the long text relies on this to
  // keep its heading in front.
  auto appendShort = [&] {
    AppendInt(scratch_, Days);
    scratch_ += ru ? "д, " : "d, ";
    AppendInt(scratch_, Hours);
    scratch_ += ru ? "ч, " : "h, ";
    AppendInt(scratch_, Minutes);
    scratch_ += ru ? "мин" : "min";
  };

  scratch_.clear();
  scratch_ += ru ? "ДО БЕСПЛАТНОЙ ПИЦЦЫ ОСТАЛОСЬ \n" : "UNTIL THE FREE PIZZA LEFT \n";
  appendShort();
  scratch_ += ", ";
  AppendInt(scratch_, Secconds);
  scratch_ += ru ? "сек," : "sec,";
  Write(TimerToDayZ, scratch_);

  scratch_.clear();
  appendShort();
  Write(TimerToDayZInTopTen, scratch_);
}

void UIController::SetTextTimeAttemtion(int Minutes, int Seconds) {
  const int attempts = AttemptsCount();
  // The countdown shows only for 0 to 4 attempts; at 5, or at a count below zero, dashes take its
  // place. Numbers are not padded: 3 and 7 give "3m, 7s".
  if (attempts < 0 || attempts > 4) {
    Write(timetoattemption, "--:--");
    return;
  }
  const bool ru = Statistic::Russian;
  scratch_.clear();
  AppendInt(scratch_, Minutes);
  scratch_ += ru ? "м, " : "m, ";
  AppendInt(scratch_, Seconds);
  scratch_ += ru ? "с" : "s";
  Write(timetoattemption, scratch_);
  Write(BlaBlaBla, scratch_);
}

// Uses the same label as SetTimerInMenu and SetTextGetPizzaOut, so whichever is called last is
// what the player sees.
void UIController::SetTextGetPizza() {
  Write(TimerToDayZ, Statistic::Russian ? "Нажмите сюда для получения бесплатной пиццы"
                                        : "Click here for get a free pizza");
}

void UIController::SetTextGetPizzaOut() {
  Write(TimerToDayZ, Statistic::Russian ? "Спасибо!" : "Thank you!");
}

}  // namespace screens
