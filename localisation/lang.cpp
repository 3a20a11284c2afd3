/*
 * Maps the keys of a language file to the string members of lang. One table of key and member
 * pointer drives both directions: FromJson walks it to fill a new record, and Find walks it to
 * look a text up by name. A key missing from the table can therefore be neither loaded nor found,
 * even if the class has a member for it.
 */
#include "localisation/lang.h"

#include <nlohmann/json.hpp>

namespace localisation {

// Built on the first call and shared by all records, since a member pointer names a field and not
// a particular object. A new text needs a member in the class, a row here and a higher KeyCount. A
// surplus row does not compile, but a missing one does: it leaves a last entry with an empty key
// and a null member pointer.
const std::array<lang::Field, lang::KeyCount>& lang::Fields() {
  static const std::array<Field, KeyCount> fields{{
      Field{"Menu", &lang::Menu},
      Field{"TapToPlay", &lang::TapToPlay},
      Field{"RatingForFreePizzaInStartPanel", &lang::RatingForFreePizzaInStartPanel},
      Field{"RatingInMenuCount", &lang::RatingInMenuCount},
      Field{"Wemakepizza", &lang::Wemakepizza},
      Field{"Yourresults", &lang::Yourresults},
      Field{"Yourtotalscoreofthegame", &lang::Yourtotalscoreofthegame},
      Field{"Thebestscoreofthegame", &lang::Thebestscoreofthegame},
      Field{"Youneeditforfreepizza", &lang::Youneeditforfreepizza},
      Field{"Youpositionoftherating", &lang::Youpositionoftherating},
      Field{"Doyoulikethisgame", &lang::Doyoulikethisgame},
      Field{"Itistheratingforfreepizza", &lang::Itistheratingforfreepizza},
      Field{"Itisglobalrating", &lang::Itisglobalrating},
      Field{"YoupositionoftheratingTwo", &lang::YoupositionoftheratingTwo},
      Field{"Playandwinpizza", &lang::Playandwinpizza},
      Field{"AnswerTheQuestion", &lang::AnswerTheQuestion},
      Field{"Congratulations", &lang::Congratulations},
      Field{"YouAreOnThe", &lang::YouAreOnThe},
      Field{"YouAreOnThe1", &lang::YouAreOnThe1},
      Field{"YouAreOnThe2", &lang::YouAreOnThe2},
      Field{"YouAreOnThe3", &lang::YouAreOnThe3},
      Field{"YouAreOnThe4", &lang::YouAreOnThe4},
      Field{"CongratulationsTwo", &lang::CongratulationsTwo},
      Field{"Youhaveanewrecord", &lang::Youhaveanewrecord},
      Field{"Youneedsomanypointstogetafreepizza", &lang::Youneedsomanypointstogetafreepizza},
      Field{"wewishgoodluck", &lang::wewishgoodluck},
      Field{"CongratulationsThree", &lang::CongratulationsThree},
      Field{"Includename", &lang::Includename},
      Field{"Assemble", &lang::Assemble},
      Field{"IamGlad", &lang::IamGlad},
      Field{"TapToPlayTwo", &lang::TapToPlayTwo},
      Field{"Ravadevo", &lang::Ravadevo},
      Field{"RatingForThisGame", &lang::RatingForThisGame},
      Field{"Ratingforfree", &lang::Ratingforfree},
      Field{"TapToPlayThree", &lang::TapToPlayThree},
      Field{"NowYouBestRating", &lang::NowYouBestRating},
      Field{"Name", &lang::Name},
      Field{"Town", &lang::Town},
      Field{"Phonenumber", &lang::Phonenumber},
      Field{"Send", &lang::Send},
      Field{"OK", &lang::OK},
      Field{"NowYouBestRatingTwo", &lang::NowYouBestRatingTwo},
      Field{"ChooseTheLanguage", &lang::ChooseTheLanguage},
      Field{"Info1", &lang::Info1},
      Field{"Info2", &lang::Info2},
      Field{"Info3", &lang::Info3},
      Field{"Info4", &lang::Info4},
      Field{"Info5", &lang::Info5},
      Field{"Info6", &lang::Info6},
      Field{"Info7", &lang::Info7},
      Field{"Info8", &lang::Info8},
      Field{"Info9", &lang::Info9},
      Field{"Info10", &lang::Info10},
      Field{"Info11", &lang::Info11},
      Field{"Info12", &lang::Info12},
      Field{"Info13", &lang::Info13},
      Field{"Info14", &lang::Info14},
      Field{"Info15", &lang::Info15},
      Field{"Info16", &lang::Info16},
      Field{"Info17", &lang::Info17},
      Field{"YetRating", &lang::YetRating},
      Field{"YetDomoy", &lang::YetDomoy},
      Field{"YetStroka", &lang::YetStroka},
      Field{"YetStroka2", &lang::YetStroka2},
      Field{"AttemtStroka", &lang::AttemtStroka},
      Field{"AttemtStroka2", &lang::AttemtStroka2},
      Field{"InternetErrorText1", &lang::InternetErrorText1},
      Field{"InternetErrorText2", &lang::InternetErrorText2},
      Field{"InternetErrorText3", &lang::InternetErrorText3},
      Field{"InternetErrorText4", &lang::InternetErrorText4},
      Field{"Rules", &lang::Rules},
      Field{"RulesCount", &lang::RulesCount},
  }};
  return fields;
}

// Compares exactly, case included: "Menu" matches the first row, while "menu" passes all 72 and
// gives nullptr. A known key whose text was not loaded gives a pointer to an empty string, not
// nullptr. The pointer refers into this record, so it must not outlive it.
const std::string* lang::Find(std::string_view key) const {
  for (const Field& field : Fields()) {
    if (field.key == key) return &(this->*field.member);
  }
  return nullptr;
}

lang lang::FromJson(std::string_view text, std::string* error) {
  lang record;
  if (error) error->clear();
  // With exceptions off, a syntax error yields a discarded value, which the next check turns into
  // an error text. Empty input ends there too.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) {
    // A discarded value is not an object either, so it is tested first to pick the message: "{"
    // reports "not valid JSON", "[1]" reports "not a JSON object".
    if (error) *error = document.is_discarded() ? "not valid JSON" : "not a JSON object";
    return record;
  }
  for (const Field& field : Fields()) {
    const auto member = document.find(field.key);
    // The type check keeps get from throwing on other values. For {"Menu":"Play","Town":5} Menu
    // becomes "Play", Town stays empty and no error is reported.
    if (member != document.end() && member->is_string()) {
      record.*field.member = member->get<std::string>();
    }
  }
  return record;
}

}  // namespace localisation
