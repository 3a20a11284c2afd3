// The interface text tables: the language record's texts copied into the
// elements of the same names, then the rules panel's texts, fixed in code.

#include "engine/Text.h"
#include "localisation/LangSystem.h"
#include "screens/UIController.h"
#include "screens/UIControllerParts.h"
#include "shared/Statistic.h"

namespace screens {

using parts::Write;

// The red part is the text element's rich-text markup.
const std::string_view UIController::EnglishRulesText =
    R"TXT(Answer the quiz questions! <color=#FF0000> DO NOT REMOVE THE GAME FROM YOUR MOBILE DEVICE. THIS WILL LEAD TO A LOSS OF ACCUMULATED PROGRESS. </color> The more you give correct answers to the quiz questions, the more points you get! The more points you have, the higher your place in the ranking! Every hour you get +1 try to play. You can accumulate 5 attempts in total. Get into the TOP rating and get pizza for free! The pizza drawing is held by the "Zumi Pizza"" pizza chain. APPLE does not participate in the prize draw. The organizer of the prizes is the ZuMi Pizza company.)TXT";

// The TXT delimiter lets quotes and brackets stand in the text unescaped. The limit of 5 attempts
// is stated here and in the English text, written again in SetAttemptsInMenu and tested in
// SetTextTimeAttemtion, so all four must change together.
const std::string_view UIController::RussianRulesText =
    R"TXT("Отвечайте на вопросы викторины! <color=#FF0000>НЕ УДАЛЯЙТЕ ИГРУ С МОБИЛЬНОГО УСТРОЙСТВА. ЭТО ПРИВЕДЁТ К ПОТЕРЕ НАКОПЛЕННОГО ПРОГРЕССА.</color> Чем больше вы дадите правильных ответов на вопросы викторины, тем больше ваши очки! Чем больше у вас очков, тем выше ваше место в рейтинге! Каждый час вы получаете +1 попытку к игре. Всего можно накопить 5 попытки. Попадите в ТОП рейтинга и получите пиццу бесплатно! Розыгрыш пиццы проводится сетью пиццерий "Зуми Пицца". Организатором призов является компания «ЗуМи пицца».)TXT";

// Pairs each key of the language record with a pointer to a member, not with a label's address.
// One table, built on the first call, therefore serves every controller, and labels assigned or
// replaced later are still found. Key and member share a name except for
// RatingForFreePizzaInStartPanel, which fills RatingForFreePizzaInStartText. A new text needs its
// member, a line here and an entry in the language record.
const std::vector<UIController::TextSlot>& UIController::TableTexts() {
  static const std::vector<TextSlot> slots{
      {"TapToPlay", &UIController::TapToPlay},
      {"RatingForFreePizzaInStartPanel", &UIController::RatingForFreePizzaInStartText},
      {"RatingInMenuCount", &UIController::RatingInMenuCount},
      {"Wemakepizza", &UIController::Wemakepizza},
      {"Yourresults", &UIController::Yourresults},
      {"Yourtotalscoreofthegame", &UIController::Yourtotalscoreofthegame},
      {"Thebestscoreofthegame", &UIController::Thebestscoreofthegame},
      {"Youneeditforfreepizza", &UIController::Youneeditforfreepizza},
      {"Youpositionoftherating", &UIController::Youpositionoftherating},
      {"Doyoulikethisgame", &UIController::Doyoulikethisgame},
      {"Itistheratingforfreepizza", &UIController::Itistheratingforfreepizza},
      {"Itisglobalrating", &UIController::Itisglobalrating},
      {"YoupositionoftheratingTwo", &UIController::YoupositionoftheratingTwo},
      {"Playandwinpizza", &UIController::Playandwinpizza},
      {"Congratulations", &UIController::Congratulations},
      {"YouAreOnThe", &UIController::YouAreOnThe},
      {"YouAreOnThe1", &UIController::YouAreOnThe1},
      {"YouAreOnThe2", &UIController::YouAreOnThe2},
      {"YouAreOnThe3", &UIController::YouAreOnThe3},
      {"YouAreOnThe4", &UIController::YouAreOnThe4},
      {"CongratulationsTwo", &UIController::CongratulationsTwo},
      {"Youhaveanewrecord", &UIController::Youhaveanewrecord},
      {"Youneedsomanypointstogetafreepizza", &UIController::Youneedsomanypointstogetafreepizza},
      {"wewishgoodluck", &UIController::wewishgoodluck},
      {"CongratulationsThree", &UIController::CongratulationsThree},
      {"Includename", &UIController::Includename},
      {"TapToPlayTwo", &UIController::TapToPlayTwo},
      {"Ravadevo", &UIController::Ravadevo},
      {"RatingForThisGame", &UIController::RatingForThisGame},
      {"Ratingforfree", &UIController::Ratingforfree},
      {"TapToPlayThree", &UIController::TapToPlayThree},
      {"NowYouBestRating", &UIController::NowYouBestRating},
      {"Send", &UIController::Send},
      {"Town", &UIController::Town},
      {"Phonenumber", &UIController::Phonenumber},
      {"Name", &UIController::Name},
      {"OK", &UIController::OK},
      {"NowYouBestRatingTwo", &UIController::NowYouBestRatingTwo},
      {"ChooseTheLanguage", &UIController::ChooseTheLanguage},
      {"Info1", &UIController::Info1},
      {"Info2", &UIController::Info2},
      {"Info3", &UIController::Info3},
      {"Info4", &UIController::Info4},
      {"Info5", &UIController::Info5},
      {"Info6", &UIController::Info6},
      {"Info7", &UIController::Info7},
      {"Info8", &UIController::Info8},
      {"Info9", &UIController::Info9},
      {"Info10", &UIController::Info10},
      {"Info11", &UIController::Info11},
      {"Info12", &UIController::Info12},
      {"Info13", &UIController::Info13},
      {"Info14", &UIController::Info14},
      {"Info15", &UIController::Info15},
      {"Info16", &UIController::Info16},
      {"Info17", &UIController::Info17},
      {"YetRating", &UIController::YetRating},
      {"YetDomoy", &UIController::YetDomoy},
      {"YetStroka", &UIController::YetStroka},
      {"YetStroka2", &UIController::YetStroka2},
      {"AttemtStroka", &UIController::AttemtStroka},
      {"AttemtStroka2", &UIController::AttemtStroka2},
      {"InternetErrorText1", &UIController::InternetErrorText1},
      {"InternetErrorText2", &UIController::InternetErrorText2},
      {"InternetErrorText3", &UIController::InternetErrorText3},
      {"InternetErrorText4", &UIController::InternetErrorText4},
  };
  return slots;
}

// Only copies what LangSystem::lng holds at this moment and loads nothing, so the record must
// already be in the wanted language. The three arguments are chosen by the caller and not checked
// against the record; calling the wrong one of RUSText and ENGText would mix two languages on
// screen.
void UIController::ApplyTexts(std::string_view rulesCaption, std::string_view rulesText,
                              std::string_view buttonText) {
  const localisation::lang& texts = localisation::LangSystem::lng;
  for (const TextSlot& slot : TableTexts()) {
    // A key the record lacks gives an empty text instead of being skipped, so no label keeps words
    // from the language shown before. A misspelt key therefore shows up as a blank label.
    const std::string* text = texts.Find(slot.key);
    // The member pointer is resolved on this controller, and Write skips it when the label is not
    // assigned. The view refers to the record's own string, which is safe to pass because Write
    // copies the characters before it returns.
    Write(this->*slot.element, text != nullptr ? std::string_view(*text) : std::string_view());
  }
  // These four have no line in the table because their words come from code. Both captions get the
  // same text.
  Write(Rules1, rulesCaption);
  Write(Rules2, rulesCaption);
  Write(RulesCount, rulesText);
  Write(GoodButton, buttonText);
}

// Neither this nor ENGText sets Statistic::Russian. The rating, attempts and timer displays read
// that flag themselves, so they change language only when it is set and they are next written.
void UIController::RUSText() { ApplyTexts("Правила", RussianRulesText, "Хорошо"); }

void UIController::ENGText() { ApplyTexts("Rules", EnglishRulesText, "OK"); }

// Goes by Statistic::Russian, not by the language record. ApplyTexts fills the same two labels
// from the table, so the later call wins: to show these messages, call this after RUSText or
// ENGText.
void UIController::IEE() {
  if (shared::Statistic::Russian) {
    Write(InternetErrorText3, "Пожалуйста, проверьте ваше подключение к интернету");
    Write(InternetErrorText4, "ПОПРОБОВАТЬ ЗАНОВО");
  } else {
    Write(InternetErrorText3, "Please check your internet connection");
    Write(InternetErrorText4, "TRY AGAIN");
  }
}

}  // namespace screens
