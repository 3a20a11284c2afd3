/*
 * Tests how language files become the shared LangSystem::lng record, and how the stored language
 * code decides which file is read. Most tests write small JSON files to a temporary data folder,
 * create a LangSystem and either press its switches directly or tick the engine to run its start.
 * They then compare the record with the stored code, the Russian flag, the events raised and the
 * log. The remaining tests read the shipped files and check the key table that links JSON keys to
 * record fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "localisation/LangSystem.h"
#include "localisation/lang.h"
#include "shared/Statistic.h"

namespace {

namespace fs = std::filesystem;
using localisation::lang;
using localisation::LangSystem;

class LangSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    engine::DataFolder::Reset();
    engine::Log::Clear();
    // Each event appends one letter, so the string shows which events came, in what order and how
    // often: "R" is one Russian start, "RR" would be two.
    LangSystem::StartRus += [this] { events += "R"; };
    LangSystem::StartEng += [this] { events += "E"; };
  }
  void TearDown() override {
    engine::Engine::Reset();
    engine::DataFolder::Reset();
    if (!folder.empty()) fs::remove_all(folder);
  }

  // A data folder of our own with the given language files.
  void UseDataFolder(const std::string& ru, const std::string& en) {
    // The test's name keeps the folders of different tests apart. A parameterised name contains a
    // slash, as in Name/0, which adds a directory level that create_directories also makes.
    folder = fs::temp_directory_path() /
             ("zumi-lang-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(folder / "Language");
    std::ofstream(folder / "Language" / "ru_RU.json") << ru;
    std::ofstream(folder / "Language" / "en_EN.json") << en;
    engine::DataFolder::SetRoot(folder.string());
  }

  LangSystem& Create() { return engine::GameObject::Create("LangSystem").AddComponent<LangSystem>(); }

  std::string events;
  fs::path folder;
};

TEST_F(LangSystemTest, AFileWithoutTapToPlayLoadsWithThatTextEmpty) {
  UseDataFolder(R"({"Menu":"МЕНЮ","Send":"Отправить","Extra":"ignored","OK":42})", "{}");
  LangSystem& system = Create();
  // Called without a tick, so the load comes from the switch and not from the start.
  system.SwitchButtonRUS();
  EXPECT_EQ(LangSystem::lng.Menu, "МЕНЮ");
  EXPECT_EQ(LangSystem::lng.Send, "Отправить");
  EXPECT_EQ(LangSystem::lng.TapToPlay, "");
  EXPECT_EQ(LangSystem::lng.OK, "");  // not a string
  // The json member keeps the file's text as read, including keys the record has no field for.
  EXPECT_NE(system.json.find("Extra"), std::string::npos);
}

TEST_F(LangSystemTest, SwitchingToEnglishAndBackWritesEachCodeAndLeavesTheRussianTexts) {
  UseDataFolder(R"({"TapToPlay":"ИГРАТЬ"})", R"({"TapToPlay":"PLAY"})");
  LangSystem& system = Create();
  system.SwitchButtonENG();
  EXPECT_EQ(engine::Prefs::GetString("Language"), "en_EN");
  EXPECT_FALSE(shared::Statistic::Russian);
  EXPECT_EQ(LangSystem::lng.TapToPlay, "PLAY");
  system.SwitchButtonRUS();
  EXPECT_EQ(engine::Prefs::GetString("Language"), "ru_RU");
  EXPECT_TRUE(shared::Statistic::Russian);
  EXPECT_EQ(LangSystem::lng.TapToPlay, "ИГРАТЬ");
  EXPECT_EQ(events, "");  // the switches raise nothing
}

// One stored preference before the start and what must hold after it: the code then stored, the
// flag, and the events raised.
struct StartCase {
  const char* stored;  // nullptr: nothing stored
  const char* code;
  bool russian;
  const char* events;
};

class LangSystemStartTest : public LangSystemTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LangSystemStartTest, TheStartLoadsTheSettledLanguageAndRaisesItsEventOnce) {
  const StartCase& c = GetParam();
  UseDataFolder(R"({"TapToPlay":"ИГРАТЬ"})", R"({"TapToPlay":"PLAY"})");
  if (c.stored) engine::Prefs::SetString("Language", c.stored);
  Create();
  engine::Engine::Tick(0.016f);
  // The second tick would add another letter to events if the start ran or raised its event again.
  engine::Engine::Tick(0.016f);
  EXPECT_EQ(engine::Prefs::GetString("Language"), c.code);
  EXPECT_EQ(shared::Statistic::Russian, c.russian);
  EXPECT_EQ(LangSystem::lng.TapToPlay, c.russian ? "ИГРАТЬ" : "PLAY");
  EXPECT_EQ(events, c.events);
}

// A code other than the two known ones falls back to Russian, and the fallback is written over it:
// de_DE is stored before the start, ru_RU after it.
INSTANTIATE_TEST_SUITE_P(Stored, LangSystemStartTest,
                         ::testing::Values(StartCase{nullptr, "ru_RU", true, "R"},
                                           StartCase{"ru_RU", "ru_RU", true, "R"},
                                           StartCase{"en_EN", "en_EN", false, "E"},
                                           StartCase{"de_DE", "ru_RU", true, "R"},
                                           StartCase{"../../etc/passwd", "ru_RU", true, "R"}));

TEST_F(LangSystemTest, AMissingOrBrokenFileGivesEmptyTextsAndALogLine) {
  // Two different failures: the Russian file cannot be parsed, while the English one is valid JSON
  // but an array. Each has its own log message.
  UseDataFolder("{ not json", "[]");
  LangSystem& system = Create();
  // Old text makes the next comparison meaningful: a failed load must clear the record, not leave
  // the previous language in it.
  LangSystem::lng.TapToPlay = "old";
  system.SwitchButtonRUS();
  EXPECT_EQ(LangSystem::lng, lang{});
  EXPECT_TRUE(engine::Log::Contains("not valid JSON"));
  system.SwitchButtonENG();
  EXPECT_EQ(LangSystem::lng, lang{});
  EXPECT_TRUE(engine::Log::Contains("not a JSON object"));
  fs::remove(folder / "Language" / "en_EN.json");
  system.SwitchButtonENG();
  EXPECT_EQ(LangSystem::lng, lang{});
  EXPECT_EQ(system.json, "");
  EXPECT_TRUE(engine::Log::Contains("could not be read"));
}

TEST_F(LangSystemTest, AStoredCodeThatPointsOutsideTheDataFolderReadsNothing) {
  UseDataFolder(R"({"TapToPlay":"ИГРАТЬ"})", "{}");
  std::ofstream(folder / "secret.json") << R"({"TapToPlay":"leaked"})";
  // With the root moved down to Language, "../secret" plus ".json" names a file that really exists
  // one level above. An empty text therefore means the path was refused, not that the file was
  // absent.
  engine::DataFolder::SetRoot((folder / "Language").string());
  engine::Prefs::SetString("Language", "../secret");
  LangSystem& system = Create();
  // Loads directly, because the start would first replace the unknown code with ru_RU and the path
  // would never be tried.
  system.langLoad();
  EXPECT_EQ(LangSystem::lng.TapToPlay, "");
}

// The files the game ships.
class ShippedLanguageFileTest : public ::testing::TestWithParam<const char*> {};

// Looking at single bytes is enough, since UTF-8 continuation bytes lie in 0x80..0xBF and cannot
// be mistaken for these lead bytes. The caller uses the result both ways: a ru_RU value needs at
// least one such letter, an en_EN value must have none.
bool HasCyrillic(const std::string& text) {
  // Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3 in UTF-8.
  for (unsigned char c : text) {
    if (c >= 0xD0 && c <= 0xD3) return true;
  }
  return false;
}

TEST_P(ShippedLanguageFileTest, EveryOneOfThe72KeysIsPresentAndFilled) {
  engine::DataFolder::Reset();
  const std::string code = GetParam();
  const auto text = engine::DataFolder::ReadAll("Language/" + code + ".json");
  ASSERT_TRUE(text.has_value()) << code;
  const auto document = nlohmann::json::parse(*text);
  ASSERT_TRUE(document.is_object());
  // Together with the lookup of each field below, the equal count leaves no room for a key the
  // record does not know.
  EXPECT_EQ(document.size(), lang::KeyCount);
  const lang record = lang::FromJson(*text);
  for (const auto& field : lang::Fields()) {
    ASSERT_TRUE(document.contains(field.key)) << code << " lacks " << field.key;
    EXPECT_TRUE(document[std::string(field.key)].is_string()) << field.key;
    const std::string& value = record.*field.member;
    EXPECT_FALSE(value.empty()) << code << " " << field.key;
    // Written in the file's own language throughout.
    EXPECT_EQ(HasCyrillic(value), code == "ru_RU") << code << " " << field.key << ": " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, ShippedLanguageFileTest, ::testing::Values("ru_RU", "en_EN"));

TEST(LangRecordTest, TheKeyTableNamesEachFieldOnceInTheFilesOrder) {
  const auto& fields = lang::Fields();
  EXPECT_EQ(fields.front().key, "Menu");
  EXPECT_EQ(fields[1].key, "TapToPlay");
  // Info1 to Info17 sit side by side: 43 + 16 = 59.
  EXPECT_EQ(fields[43].key, "Info1");
  EXPECT_EQ(fields[59].key, "Info17");
  EXPECT_EQ(fields.back().key, "RulesCount");
  lang record;
  // All members are written before any is read. If keys 3 and 5 shared a member, the later write
  // would leave "5" there and the check for 3 would fail.
  for (std::size_t i = 0; i < fields.size(); ++i) record.*fields[i].member = std::to_string(i);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ASSERT_NE(record.Find(fields[i].key), nullptr);
    EXPECT_EQ(*record.Find(fields[i].key), std::to_string(i)) << fields[i].key;  // distinct members
  }
  EXPECT_EQ(record.Find("Nothing"), nullptr);
}

}  // namespace
