// The menu's rating, attempts and timer displays, the top-ten sheet and the
// number format, in both languages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "UIControllerFixture.h"
#include "engine/Button.h"
#include "screens/NumberText.h"

namespace screenstest {
namespace {

using shared::Statistic;

// Floats get at most seven significant digits. 1234567 has seven and stays plain, while 12345678
// has eight and becomes 1.234568E+07. Small values such as 0.000025 switch to an exponent of at
// least two digits, and negative zero loses its sign.
TEST(NumberText, FloatsInGeneralFormatAndIntsInPlainDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {301.0f, "301"},
      {51.45f, "51.45"},
      {0.1f, "0.1"},
      {-380.0f, "-380"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {2.5e-5f, "2.5E-05"},
      {std::nanf(""), "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screens::FloatText(c.value), c.text) << c.value;
  }
  EXPECT_EQ(screens::IntText(0), "0");
  // The lowest 32-bit value. The LL suffix makes the literal 64 bits wide before the minus
  // applies, since 2147483648 alone does not fit a 32-bit int.
  EXPECT_EQ(screens::IntText(-2147483648LL), "-2147483648");
}

// Both rows run on the same interface, so the texts must follow the language flag as it stands
// when a setter is called, not as it was when the interface was built.
TEST_F(UIControllerTest, RatingAttemptsAndClaimTextsInBothLanguages) {
  struct Case {
    bool russian;
    const char* rating;
    const char* attempts;
    const char* getPizza;
    const char* thanks;
  };
  const Case cases[] = {
      {false, "3 from 250", "2 from 5", "Click here for get a free pizza", "Thank you!"},
      {true, "3 из 250", "2 из 5", "Нажмите сюда для получения бесплатной пиццы", "Спасибо!"},
  };
  for (const Case& c : cases) {
    Statistic::Russian = c.russian;
    ui->SetRatingInMenu(3, 250);
    // One SetRatingInMenu call fills three labels: the menu gets the full phrase, the restart menu
    // the bare number.
    EXPECT_EQ(TextOf(ui->RatingInMenu), c.rating);
    EXPECT_EQ(TextOf(ui->RatingInRestartMenu), "3");
    // The total less one: 250 gives 249.
    EXPECT_EQ(TextOf(ui->Temp), "249");
    ui->SetAttemptsInMenu(2);
    EXPECT_EQ(TextOf(ui->AtemmptsInMenu), c.attempts);
    // The claim text and the thanks text share one label, so each is checked right after its own
    // call, before the next one overwrites it.
    ui->SetTextGetPizza();
    EXPECT_EQ(TextOf(ui->TimerToDayZ), c.getPizza);
    ui->SetTextGetPizzaOut();
    EXPECT_EQ(TextOf(ui->TimerToDayZ), c.thanks);
  }
}

// One call writes both forms. The full one has a heading, a line break, seconds and a closing
// comma; the short one ends at the minutes. Numbers are not padded, so zero shows as a single 0.
TEST_F(UIControllerTest, TournamentTimerLines) {
  struct Case {
    bool russian;
    int d, h, m, s;
    const char* full;
    const char* shortForm;
  };
  const Case cases[] = {
      {false, 2, 5, 7, 9, "UNTIL THE FREE PIZZA LEFT \n2d, 5h, 7min, 9sec,", "2d, 5h, 7min"},
      {false, 0, 0, 0, 0, "UNTIL THE FREE PIZZA LEFT \n0d, 0h, 0min, 0sec,", "0d, 0h, 0min"},
      {true, 12, 23, 59, 59, "ДО БЕСПЛАТНОЙ ПИЦЦЫ ОСТАЛОСЬ \n12д, 23ч, 59мин, 59сек,", "12д, 23ч, 59мин"},
  };
  for (const Case& c : cases) {
    Statistic::Russian = c.russian;
    ui->SetTimerInMenu(c.d, c.h, c.m, c.s);
    EXPECT_EQ(TextOf(ui->TimerToDayZ), c.full);
    EXPECT_EQ(TextOf(ui->TimerToDayZInTopTen), c.shortForm);
  }
}

// The rows depend on their order, because the second label is written only when attempts are 0 to
// 4 and otherwise keeps its text. The last two rows therefore still expect the Russian text of the
// third, even where the language is English again.
TEST_F(UIControllerTest, TimeToTheNextAttemptOnlyBelowFiveAttempts) {
  // A known starting text, so that the first row can show that the label was left alone.
  ui->BlaBlaBla->text = "earlier";
  struct Case {
    int attempts;
    bool russian;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {5, false, "--:--", "earlier"}, {0, false, "12m, 5s", "12m, 5s"}, {4, true, "12м, 5с", "12м, 5с"},
      {6, true, "--:--", "12м, 5с"},  {-1, false, "--:--", "12м, 5с"},
  };
  for (const Case& c : cases) {
    game::GameManager::Attempts = c.attempts;
    Statistic::Russian = c.russian;
    // Outside the range, as with 5, 6 or -1 attempts, the first label falls back to dashes and the
    // given 12 and 5 are not shown.
    ui->SetTextTimeAttemtion(12, 5);
    EXPECT_EQ(TextOf(ui->timetoattemption), c.first) << c.attempts;
    EXPECT_EQ(TextOf(ui->BlaBlaBla), c.second) << c.attempts;
  }
}

// Zero and negative values are replaced by 1, while positive ones pass through the float format,
// so 100.5 keeps its fraction.
TEST_F(UIControllerTest, FreePizzaValueOfZeroOrBelowShowsOne) {
  engine::Text* fields[] = {ui->DoHalyavnoyPizzaCountInMenu, ui->DoHalyavnoyPizzaCountResult,
                            ui->DoHalyavnoyPizzaCountResultRecord, ui->DoHalyavnoyPizzaCountInGame};
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{0.0f, "1"}, Case{-12.5f, "1"}, Case{301.0f, "301"}, Case{100.5f, "100.5"}}) {
    ui->SetDoHalyavnoyPizzaCount(c.value);
    for (engine::Text* field : fields) {
      // The object's name in the message tells which of the four labels failed.
      EXPECT_EQ(TextOf(field), c.text) << field->gameObject().name;
    }
  }
}

TEST_F(UIControllerTest, ScoresAndPlacesGoToEveryFieldOfTheirKind) {
  ui->SetBestRating(1234);
  for (engine::Text* f : {ui->BestRatingInMenu, ui->BestRatingInRestartMenuResult,
                          ui->BestRatingInRestartMenuResultRecord, ui->ScoreRecordCount, ui->RecordInTOP10}) {
    EXPECT_EQ(TextOf(f), "1234") << f->gameObject().name;
  }
  ui->PositionCount(15);
  EXPECT_EQ(TextOf(ui->PositionCountResult), "15");
  EXPECT_EQ(TextOf(ui->YourPlace), "15");
  // The in-game and the result rating get different numbers, so a setter that wrote to the other
  // one's label would be noticed.
  ui->SetCurrentRatingInGame(42);
  ui->SetCurrentRating(120);
  EXPECT_EQ(TextOf(ui->CurrentRatingInGame), "42");
  EXPECT_EQ(TextOf(ui->CurrentRatingInRestartMenuResult), "120");
}

// The watch button depends on the ad attempts alone, while the offer also needs the ordinary
// attempts to be used up. So 2 ad attempts with 1 attempt left keep the button enabled but hide
// the offer. The 7 is the same in all rows and no check here depends on it.
TEST_F(UIControllerTest, AdAttemptOffer) {
  struct Case {
    int adAttempts, attempts;
    bool offer, watchEnabled;
  };
  const Case cases[] = {{2, 0, true, true}, {2, 1, false, true}, {0, 0, false, false}, {3, -1, true, true}};
  for (const Case& c : cases) {
    ui->CheckForAttemts(c.adAttempts, 7, c.attempts);
    EXPECT_EQ(ui->WatchAdd->interactable, c.watchEnabled);
    EXPECT_EQ(ui->AttemtsOfAddObject->activeSelf(), c.offer);
    EXPECT_EQ(ui->AttemtsOfAddObject2->activeSelf(), c.offer);
    // Both counters are filled even when the offer objects are hidden, so they are right when the
    // offer appears.
    EXPECT_EQ(TextOf(ui->AttemtsOfAddCount), std::to_string(c.adAttempts));
    EXPECT_EQ(TextOf(ui->AttemtsOfAddCount2), std::to_string(c.adAttempts));
  }
  ui->OutOffAttemptsAdd();
  EXPECT_EQ(Fired(ui->Attempts, "OutOffAddAttempts"), 1);
}

TEST_F(UIControllerTest, TopTenSheetTakesPlacesInOrderAndBlanksTheMissingOnes) {
  ui->SetScoreToTop10Sheet({900, 850.5f, 700, 600, 500, 400, 300, 200, 100, 50});
  // Listed from first to tenth place, so that index i here matches index i of the expected texts.
  engine::Text* places[] = {ui->FirstPlaceScores,   ui->SecondPlaceScores, ui->ThirdPlaceScores,
                            ui->FourthPlaceScores,  ui->FivethPlaceScores, ui->SixthPlaceScores,
                            ui->SeventhPlaceScores, ui->EightPlaceScores,  ui->NinethPlaceScores,
                            ui->TenthPlaceScores};
  const char* expected[] = {"900", "850.5", "700", "600", "500", "400", "300", "200", "100", "50"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(TextOf(places[i]), expected[i]);
  }
  // A shorter list on top of a full one: places without a score must turn into a dash and not keep
  // the 700 or the 50 from the first call.
  ui->SetScoreToTop10Sheet({77, 66});
  EXPECT_EQ(TextOf(ui->FirstPlaceScores), "77");
  EXPECT_EQ(TextOf(ui->SecondPlaceScores), "66");
  EXPECT_EQ(TextOf(ui->ThirdPlaceScores), "-");
  EXPECT_EQ(TextOf(ui->TenthPlaceScores), "-");
}

}  // namespace
}  // namespace screenstest
