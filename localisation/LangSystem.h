#pragma once
// The interface language: loads the chosen language file into the shared record lng,
// sets Statistic::Russian, stores the choice under "Language", and when the scene
// starts raises StartRus or StartEng so the screens write their texts.
//
// A stored "en_EN" starts the game in English; anything else (no choice yet) in Russian.

#include <array>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "localisation/lang.h"

namespace localisation {

class LangSystem : public engine::Component {
 public:
  static constexpr std::string_view LanguageKey = "Language";
  static constexpr std::string_view RussianCode = "ru_RU";
  static constexpr std::string_view EnglishCode = "en_EN";

  // The texts of the language loaded last; all empty before the first load.
  static lang lng;
  // Raised once when the scene starts, after the chosen language is loaded.
  static engine::Event<> StartRus;
  static engine::Event<> StartEng;

  // The text of the file loaded last.
  std::string json;
  // The language codes, Russian first.
  std::array<std::string, 2> languages{std::string(RussianCode), std::string(EnglishCode)};

  // Settles the start-up language, loads it and raises its event.
  void Start() override;

  // Bound to the language panel's choices. They load the file but raise no event.
  void SwitchButtonRUS();
  void SwitchButtonENG();

  // Loads "Language/<code>.json" from the data folder, <code> being the stored choice.
  // A missing or unreadable file leaves every text empty and is logged.
  void langLoad();

  // The start-up code: the stored choice if it is English, else Russian.
  static std::string StartupLanguage();

  // A fresh launch: empty texts, no subscribers (engine::Engine::Reset runs it).
  static void Reset();
};

}  // namespace localisation
