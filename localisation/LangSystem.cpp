/*
 * Turns the stored language code into loaded texts. Start picks one of the two switch methods,
 * which stores its code; langLoad then reads that code back from Prefs to build the file path, so
 * the preference must be written before the load. The event comes last, when lng already holds the
 * new texts.
 */
#include "localisation/LangSystem.h"

#include "engine/ClassLevelState.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "shared/Statistic.h"

namespace localisation {

lang LangSystem::lng;
engine::Event<> LangSystem::StartRus;
engine::Event<> LangSystem::StartEng;

namespace {
const engine::ClassLevelState::Registration kLangSystemFreshLaunch{&LangSystem::Reset};
}

std::string LangSystem::StartupLanguage() {
  return engine::Prefs::GetString(LanguageKey) == EnglishCode ? std::string(EnglishCode)
                                                              : std::string(RussianCode);
}

void LangSystem::Start() {
  if (StartupLanguage() == EnglishCode) {
    SwitchButtonENG();
    StartEng.Raise();
  } else {
    SwitchButtonRUS();
    StartRus.Raise();
  }
}

void LangSystem::SwitchButtonRUS() {
  engine::Prefs::SetString(LanguageKey, languages[0]);
  shared::Statistic::Russian = true;
  langLoad();
}

void LangSystem::SwitchButtonENG() {
  engine::Prefs::SetString(LanguageKey, languages[1]);
  shared::Statistic::Russian = false;
  langLoad();
}

void LangSystem::langLoad() {
  const std::string code = engine::Prefs::GetString(LanguageKey);
  const std::string path = "Language/" + code + ".json";
  // The data folder refuses paths that would leave it, whatever the stored code says.
  const auto text = engine::DataFolder::ReadAll(path);
  if (!text) {
    engine::Log::Error("Language file " + path + " could not be read");
    json.clear();
    // Texts of the previous language go too, so a failed switch leaves an empty record and not a
    // mix of old texts and new setting.
    lng = lang{};
    return;
  }
  json = *text;
  std::string error;
  // On malformed text lng still gets replaced, by the empty record FromJson returns.
  lng = lang::FromJson(json, &error);
  if (!error.empty()) engine::Log::Error("Language file " + path + " is " + error);
}

void LangSystem::Reset() {
  lng = lang{};
  StartRus.Clear();
  StartEng.Clear();
}

}  // namespace localisation
