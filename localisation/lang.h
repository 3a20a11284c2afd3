#pragma once
// The interface texts of one language: one string per key of a language file.
// The current record is LangSystem::lng, shared by the whole program.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace localisation {

class lang {
 public:
  static constexpr std::size_t KeyCount = 72;

  // One field per key of the language files, named as the key, in the files' order.
  std::string Menu;
  std::string TapToPlay;
  std::string RatingForFreePizzaInStartPanel;
  std::string RatingInMenuCount;
  std::string Wemakepizza;
  std::string Yourresults;
  std::string Yourtotalscoreofthegame;
  std::string Thebestscoreofthegame;
  std::string Youneeditforfreepizza;
  std::string Youpositionoftherating;
  std::string Doyoulikethisgame;
  std::string Itistheratingforfreepizza;
  std::string Itisglobalrating;
  std::string YoupositionoftheratingTwo;
  std::string Playandwinpizza;
  std::string AnswerTheQuestion;
  std::string Congratulations;
  std::string YouAreOnThe;
  std::string YouAreOnThe1;
  std::string YouAreOnThe2;
  std::string YouAreOnThe3;
  std::string YouAreOnThe4;
  std::string CongratulationsTwo;
  std::string Youhaveanewrecord;
  std::string Youneedsomanypointstogetafreepizza;
  std::string wewishgoodluck;
  std::string CongratulationsThree;
  std::string Includename;
  std::string Assemble;
  std::string IamGlad;
  std::string TapToPlayTwo;
  std::string Ravadevo;
  std::string RatingForThisGame;
  std::string Ratingforfree;
  std::string TapToPlayThree;
  std::string NowYouBestRating;
  std::string Name;
  std::string Town;
  std::string Phonenumber;
  std::string Send;
  std::string OK;
  std::string NowYouBestRatingTwo;
  std::string ChooseTheLanguage;
  std::string Info1;
  std::string Info2;
  std::string Info3;
  std::string Info4;
  std::string Info5;
  std::string Info6;
  std::string Info7;
  std::string Info8;
  std::string Info9;
  std::string Info10;
  std::string Info11;
  std::string Info12;
  std::string Info13;
  std::string Info14;
  std::string Info15;
  std::string Info16;
  std::string Info17;
  std::string YetRating;
  std::string YetDomoy;
  std::string YetStroka;
  std::string YetStroka2;
  std::string AttemtStroka;
  std::string AttemtStroka2;
  std::string InternetErrorText1;
  std::string InternetErrorText2;
  std::string InternetErrorText3;
  std::string InternetErrorText4;
  std::string Rules;
  std::string RulesCount;

  struct Field {
    std::string_view key;
    std::string lang::*member;
  };
  // Every key with its field, in declaration order.
  static const std::array<Field, KeyCount>& Fields();

  // The text of `key`, or nullptr for a name that is no key.
  const std::string* Find(std::string_view key) const;

  // Reads a language file's text: a JSON object of key -> string. Members may come in
  // any order; a missing key leaves its text empty, other names and non-string values
  // are ignored. Text that is not a JSON object gives an all-empty record and, when
  // `error` is given, a description of what was wrong; on success `error` is cleared.
  static lang FromJson(std::string_view text, std::string* error = nullptr);

  bool operator==(const lang&) const = default;
};

}  // namespace localisation
