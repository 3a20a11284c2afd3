// Result panels, the rate-the-game prompt, the top-ten sheet, the score table
// of the in-run quiz zone and the two pages of the winner form.

#include <array>
#include <cstddef>

#include "engine/Application.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "screens/NumberText.h"
#include "screens/UIController.h"
#include "screens/UIControllerParts.h"
#include "shared/BuildSettings.h"

namespace screens {

using parts::Fire;
using parts::Write;

void UIController::ResultOn() { Fire(Result, "on"); }
void UIController::ResultOff() { Fire(Result, "off"); }
void UIController::ResultRecordOn() { Fire(ResultRecord, "on"); }
void UIController::ResultRecordOff() { Fire(ResultRecord, "off"); }

void UIController::ResultRecordTopTenOn() {
  Fire(ResultRecordTop10, "on");
  // Set even when the panel is not assigned, and ResultRecordTopTenOff does not clear it, so it
  // tells that the panel was asked for, not that it is still open.
  ResultRecordTop10Yes = true;
}

void UIController::ResultRecordTopTenOff() { Fire(ResultRecordTop10, "off"); }

// Turns the canvas behind the prompt off. OcenkaOff is the matching step that turns it on again,
// so each way out of the prompt has to go through it.
void UIController::OcenkaOn() {
  Fire(Ocenka, "on");
  InteractableCanvasOff();
}

void UIController::OcenkaOff() {
  Fire(Ocenka, "off");
  InteractableCanvasOn();
}

void UIController::GoodOcenka() {
  const std::string page = shared::BuildSettings::Current().storePage;
  if (page.empty()) {
    engine::Log::Warning("No store page is set; the rating prompt opens nothing");
  } else {
    engine::Application::OpenURL(page);
  }
  // Reached with or without a store page; otherwise a missing setting would leave the prompt up
  // and the canvas off.
  OcenkaOff();
}

void UIController::BadOcenka() { OcenkaOff(); }

// Takes away the start background and the canvas while the sheet is up; Top10SheetOff gives both
// back. A new way to close the sheet must do the same.
void UIController::Top10SheetOn() {
  Fire(Top10Sheet, "on");
  StartBackOff();
  InteractableCanvasOff();
}

void UIController::Top10SheetOff() {
  Fire(Top10Sheet, "off");
  StartBackOn();
  InteractableCanvasOn();
}

void UIController::SetScoreToTop10Sheet(const std::vector<float>& Scores) {
  // The order of this array is the ranking: Scores[0] goes to first place. Entries after the tenth
  // are ignored, and with three scores the places from fourth on show "-".
  const std::array<engine::Text*, 10> places{
      FirstPlaceScores, SecondPlaceScores,  ThirdPlaceScores, FourthPlaceScores, FivethPlaceScores,
      SixthPlaceScores, SeventhPlaceScores, EightPlaceScores, NinethPlaceScores, TenthPlaceScores};
  for (std::size_t i = 0; i < places.size(); ++i) {
    // A list shorter than ten (fewer players) leaves no stale score behind.
    Write(places[i], i < Scores.size() ? FloatText(Scores[i]) : std::string("-"));
  }
}

void UIController::SetTextIntoVicorineScoreTable(int days, float pizzacount, int place, int scoreForGame) {
  // Written before place may be changed below, so the label keeps the real place.
  Write(PlaceInVictorineZOne, IntText(place));

  const float shortfall = pizzacount - static_cast<float>(scoreForGame);
  // With pizzacount 100, scoreForGame 120 and place 15, the shortfall is -20 and place becomes 10.
  // The message is then the one about holding the position, not one asking for -20 more points.
  if (shortfall < 0.0f) {
    place = 10;  // the run has passed the free-pizza score already
  }

  auto show = [this](const std::string& picture, const std::string& message) {
    for (engine::Image* side : {Left, Right}) {
      if (side != nullptr) {
        side->sprite = picture;
      }
    }
    Write(VictorineScoreTablerText, message);
  };

  // A place of 0 or less matches no branch and leaves the pictures and message as they were.
  if (place > 10) {
    show(Attention, "Для получения бесплатной пиццы осталось заработать " + FloatText(shortfall) + " очков.");
  } else if (place >= 2) {
    show(Star, "Удерживайте позицию еще " + IntText(days) + " дней, чтобы забрать бесплатную пиццу.");
  } else if (place == 1) {
    show(Tprophy, "Вы лучший в заезде!!! Продержись еще " + IntText(days) + " дней.");
  }
}

void UIController::SendPobedaOn() {
  StartBackOff();
  InteractableCanvasOff();
  Fire(SendPobeda, "on");
}

// Closes the form's page but leaves the start background and canvas off, so another page can
// follow. SendPobedaOffSecondVersion is the variant that returns to the menu.
void UIController::SendPobedaOff() { Fire(SendPobeda, "off"); }

void UIController::SendPobedaOffSecondVersion() {
  Fire(SendPobeda, "off");
  InteractableCanvasOn();
  StartBackOn();
}

void UIController::SendPobedaNameOn() { Fire(SendPobeda, "Name"); }
void UIController::SendPobedaTownOn() { Fire(SendPobeda, "Town"); }
void UIController::SendPobedaNumberOn() { Fire(SendPobeda, "Number"); }
void UIController::SendPobedaPolicityOn() { Fire(SendPobeda, "Policity"); }

// Stores each entry and echoes it in its label. An unassigned field counts as empty and overwrites
// the value stored earlier under that key.
void UIController::SetValuesFromFields() {
  auto store = [](std::string_view key, const engine::InputField* field, engine::Text* echo) {
    const std::string value = field != nullptr ? field->text : std::string();
    engine::Prefs::SetString(key, value);
    Write(echo, value);
  };
  store("Name", NameOfWinnerField, NameOfWinner);
  store("Town", TownOfWinnerField, TownOfWinner);
  store("Number", NumberOfWinnerField, NumberOfWinner);
}

void UIController::SendPobedaSecondOn() { Fire(SendPobedaSecond, "on"); }

void UIController::SendPobedaSecondOff() {
  Fire(SendPobedaSecond, "off");
  InteractableCanvasOn();
  StartBackOn();
}

// Going back to the first page takes this call and SendPobedaOnToFirstSendPobeda. Neither touches
// the canvas or the start background, which stay off while the form is open.
void UIController::SendPobedaSecondOffToFirstSendPobeda() { Fire(SendPobedaSecond, "off"); }
void UIController::SendPobedaOnToFirstSendPobeda() { Fire(SendPobeda, "on"); }

}  // namespace screens
