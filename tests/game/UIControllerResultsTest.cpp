// Result panels, the rate prompt, the top-ten sheet's panel switches, the
// quiz zone's score table and the two pages of the winner form.

#include <gtest/gtest.h>

#include "UIControllerFixture.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Toggle.h"
#include "engine/UI.h"
#include "shared/BuildSettings.h"

namespace screenstest {
namespace {

TEST_F(UIControllerTest, QuizZoneScoreTableHasThreeMessages) {
  struct Case {
    int days;
    float pizza;
    int place;
    int score;
    const char* placeText;
    const char* picture;
    const char* message;
  };
  const Case cases[] = {
      {3, 500.0f, 11, 120, "11", "Attention",
       "Для получения бесплатной пиццы осталось заработать 380 очков."},
      {3, 500.5f, 40, 0, "40", "Attention",
       "Для получения бесплатной пиццы осталось заработать 500.5 очков."},
      {4, 300.0f, 7, 120, "7", "Star", "Удерживайте позицию еще 4 дней, чтобы забрать бесплатную пиццу."},
      {4, 300.0f, 2, 300, "2", "Star", "Удерживайте позицию еще 4 дней, чтобы забрать бесплатную пиццу."},
      {5, 300.0f, 1, 120, "1", "Tprophy", "Вы лучший в заезде!!! Продержись еще 5 дней."},
      // Past the free-pizza score the place counts as 10: first place shows the star.
      {6, 300.0f, 1, 301, "1", "Star", "Удерживайте позицию еще 6 дней, чтобы забрать бесплатную пиццу."},
      {6, 100.0f, 25, 120, "25", "Star", "Удерживайте позицию еще 6 дней, чтобы забрать бесплатную пиццу."},
  };
  for (const Case& c : cases) {
    shared::Statistic::Russian = false;  // Russian in both languages
    ui->SetTextIntoVicorineScoreTable(c.days, c.pizza, c.place, c.score);
    EXPECT_EQ(TextOf(ui->PlaceInVictorineZOne), c.placeText);
    EXPECT_EQ(TextOf(ui->VictorineScoreTablerText), c.message) << c.place;
    EXPECT_EQ(ui->Left->sprite, c.picture) << c.place;
    EXPECT_EQ(ui->Right->sprite, c.picture) << c.place;
  }
}

TEST_F(UIControllerTest, QuizZoneScoreTableWithNoPlaceOnlyWritesThePlace) {
  ui->SetTextIntoVicorineScoreTable(3, 300.0f, 1, 10);
  ui->SetTextIntoVicorineScoreTable(3, 300.0f, 0, 10);
  EXPECT_EQ(TextOf(ui->PlaceInVictorineZOne), "0");
  EXPECT_EQ(TextOf(ui->VictorineScoreTablerText), "Вы лучший в заезде!!! Продержись еще 3 дней.");
  EXPECT_EQ(ui->Left->sprite, ui->Tprophy);
}

TEST_F(UIControllerTest, ResultPanelsRatePromptAndTopTenSheet) {
  ui->ResultOn();
  ui->ResultRecordOn();
  EXPECT_FALSE(ui->ResultRecordTop10Yes);
  ui->ResultRecordTopTenOn();
  EXPECT_TRUE(ui->ResultRecordTop10Yes);
  ui->ResultRecordTopTenOff();
  EXPECT_TRUE(ui->ResultRecordTop10Yes);  // cleared only when the panel is closed by a flow
  EXPECT_EQ(Fired(ui->Result, "on"), 1);
  EXPECT_EQ(Fired(ui->ResultRecord, "on"), 1);
  EXPECT_EQ(Fired(ui->ResultRecordTop10, "off"), 1);

  ui->OcenkaOn();
  EXPECT_FALSE(ui->CanvasScoreZone->interactable);
  EXPECT_FALSE(ui->CanvasStartBack->interactable);
  ui->BadOcenka();
  EXPECT_EQ(Fired(ui->Ocenka, "off"), 1);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
  EXPECT_TRUE(ui->CanvasVictorineZone->interactable);
  EXPECT_FALSE(ui->CanvasScoreZone->interactable);  // left to the game controller
  EXPECT_TRUE(engine::Application::openedUrls().empty());
  ui->OcenkaOn();
  ui->GoodOcenka();
  ASSERT_EQ(engine::Application::openedUrls().size(), 1u);
  EXPECT_EQ(engine::Application::openedUrls()[0], shared::BuildSettings::Current().storePage);
  EXPECT_EQ(Fired(ui->Ocenka, "off"), 2);

  ui->Top10SheetOn();
  EXPECT_EQ(Fired(ui->Top10Sheet, "on"), 1);
  EXPECT_EQ(Fired(ui->StartBack, "off"), 1);
  EXPECT_FALSE(ui->CanvasStartBack->interactable);
  ui->Top10SheetOff();
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);
}

TEST_F(UIControllerTest, WinnerFormPagesAndMarks) {
  ui->SendPobedaOn();
  EXPECT_EQ(Fired(ui->SendPobeda, "on"), 1);
  EXPECT_EQ(Fired(ui->StartBack, "off"), 1);
  EXPECT_FALSE(ui->CanvasStartBack->interactable);
  // Each mark fires its own trigger; the page stays.
  ui->SendPobedaPolicityOn();
  ui->SendPobedaNameOn();
  ui->SendPobedaNumberOn();
  ui->SendPobedaTownOn();
  for (const char* mark : {"Policity", "Name", "Number", "Town"}) {
    EXPECT_EQ(Fired(ui->SendPobeda, mark), 1) << mark;
  }
  RunFor(0.1f);
  auto* nameMark =
      engine::GameObject::Find(scenes::InterfaceNames::NameMark)->GetComponent<engine::Animator>();
  EXPECT_EQ(nameMark->TriggerCount("on"), 1);

  // Entry page -> confirmation page with the values stored and echoed.
  ui->NameOfWinnerField->text = "Аня <b>";
  ui->TownOfWinnerField->text = "Казань";
  ui->NumberOfWinnerField->text = "+7 900 000-00-00";
  ui->SendPobedaOff();
  ui->SetValuesFromFields();
  ui->SendPobedaSecondOn();
  EXPECT_EQ(engine::Prefs::GetString("Name"), "Аня <b>");
  EXPECT_EQ(engine::Prefs::GetString("Town"), "Казань");
  EXPECT_EQ(engine::Prefs::GetString("Number"), "+7 900 000-00-00");
  EXPECT_EQ(TextOf(ui->NameOfWinner), "Аня <b>");
  EXPECT_EQ(ui->NameOfWinner->plainText(), "Аня <b>");  // shown as typed, not as markup
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "on"), 1);

  // Back to the entry page, change a value, forward again: the new value is stored.
  ui->SendPobedaSecondOffToFirstSendPobeda();
  ui->SendPobedaOnToFirstSendPobeda();
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "off"), 1);
  EXPECT_EQ(Fired(ui->SendPobeda, "on"), 2);
  EXPECT_EQ(ui->TownOfWinnerField->text, "Казань");  // the inputs keep what was typed
  ui->TownOfWinnerField->text = "Самара";
  ui->SetValuesFromFields();
  EXPECT_EQ(engine::Prefs::GetString("Town"), "Самара");
  EXPECT_EQ(TextOf(ui->TownOfWinner), "Самара");

  // Sent: the confirmation page closes onto the menu.
  ui->SendPobedaSecondOff();
  EXPECT_EQ(Fired(ui->SendPobedaSecond, "off"), 2);
  EXPECT_EQ(Fired(ui->StartBack, "on"), 1);
  EXPECT_TRUE(ui->CanvasStartBack->interactable);

  // Closing the entry page without sending.
  ui->SendPobedaOn();
  ui->SendPobedaOffSecondVersion();
  EXPECT_EQ(Fired(ui->SendPobeda, "off"), 2);
  EXPECT_EQ(Fired(ui->StartBack, "on"), 2);
}

TEST_F(UIControllerTest, HiddenPanelsKeepTheirControlsOutOfReach) {
  // At launch every panel but the menu's backdrop is hidden.
  EXPECT_FALSE(engine::UI::Tap(scenes::InterfaceNames::RestartButton));
  EXPECT_FALSE(engine::UI::Tap(scenes::InterfaceNames::SendButtonFirst));
  EXPECT_FALSE(engine::UI::Tap("WatchAdd"));
  ui->ScoreZoneOn();
  ui->CanvasScoreZoneOn();
  ui->ResultOn();
  game::GameManager::Attempts = 0;
  EXPECT_FALSE(engine::UI::Tap(scenes::InterfaceNames::RestartButton)) << "the crash is seen first";
  RunFor(scenes::InterfaceStyle::CrashViewSeconds + scenes::InterfaceStyle::PanelFadeSeconds);
  EXPECT_TRUE(engine::UI::Tap(scenes::InterfaceNames::RestartButton));
  ui->ScoreZoneOff();
  RunFor(0.5f);  // faded out
  EXPECT_FALSE(engine::UI::Tap(scenes::InterfaceNames::HomeButton));
  EXPECT_EQ(backToMenus, 0);
}

}  // namespace
}  // namespace screenstest
