// The interface text tables: the language record's texts into the elements of
// the same names, the rules panel's fixed texts, and the connection-error texts.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "UIControllerFixture.h"
#include "engine/Resources.h"
#include "localisation/lang.h"

namespace screenstest {
namespace {

using localisation::LangSystem;

// The shipped file of a language.
localisation::lang Shipped(const char* code) {
  // The assets folder is a macro, and wrapping it in a string first lets the pieces be joined with
  // +. The code "ru_RU" gives the folder followed by /Data/Language/ru_RU.json.
  const std::string path = std::string(ZUMI_ASSETS_DIR) + "/Data/Language/" + code + ".json";
  std::ifstream file(path);
  std::stringstream text;
  // A file that cannot be opened adds nothing to the stream, so the parser then gets an empty
  // text.
  text << file.rdbuf();
  std::string error;
  localisation::lang record = localisation::lang::FromJson(text.str(), &error);
  // A fatal assertion cannot be used in a function that returns a value, so a parse error is
  // recorded here and the test still goes on with the record.
  EXPECT_TRUE(error.empty()) << path << ": " << error;
  return record;
}

// Walks the static table that pairs each language key with a pointer to a member of the
// controller. The table must stay in step with three things: the record's keys, the controller's
// labels and the object names in the scene.
TEST_F(UIControllerTest, TheTableHasSixtySixElementsEachNamedAsItsKey) {
  const auto& slots = screens::UIController::TableTexts();
  ASSERT_EQ(slots.size(), screens::UIController::TableTextCount);
  std::set<std::string_view> keys;
  for (const auto& slot : slots) {
    // A record built with no file is enough, because Find is asked whether the key is known and
    // not what text it holds.
    EXPECT_NE(localisation::lang().Find(slot.key), nullptr) << slot.key;
    // The second part of what insert returns is false for a key already in the set, so a key
    // listed twice fails here by name.
    EXPECT_TRUE(keys.insert(slot.key).second) << slot.key;
    engine::Text* element = ui->*slot.element;
    ASSERT_NE(element, nullptr) << slot.key;
    // One label is named differently from its key: the key ends in StartPanel, the object in
    // StartText. Every other element is found under the key itself.
    const std::string expectedName = slot.key == "RatingForFreePizzaInStartPanel"
                                         ? "RatingForFreePizzaInStartText"
                                         : std::string(slot.key);
    EXPECT_EQ(element->gameObject().name, expectedName);
  }
  // These keys must stay out of the table. The RulesCount label, for one, gets a fixed text from
  // ENGText and RUSText, as the tests below show.
  for (std::string_view unused :
       {"Menu", "AnswerTheQuestion", "Assemble", "IamGlad", "Rules", "RulesCount"}) {
    EXPECT_EQ(keys.count(unused), 0u) << unused;
  }
}

TEST_F(UIControllerTest, EngTextWithTheRussianFileWritesRussianFileTextsAndEnglishFixedTexts) {
  LangSystem::lng = Shipped("ru_RU");
  // The method picks only the fixed texts. The table's texts come from whatever record is loaded,
  // so a Russian record with the English method gives a mixed screen.
  ui->ENGText();
  for (const auto& slot : screens::UIController::TableTexts()) {
    EXPECT_EQ(TextOf(ui->*slot.element), *LangSystem::lng.Find(slot.key)) << slot.key;
  }
  // These two go through the record's own fields and not through the table, so a key paired with
  // the wrong label, which the loop above would accept, is caught for them.
  EXPECT_EQ(TextOf(ui->TapToPlay), LangSystem::lng.TapToPlay);
  EXPECT_EQ(TextOf(ui->RatingForFreePizzaInStartText), LangSystem::lng.RatingForFreePizzaInStartPanel);
  EXPECT_EQ(TextOf(ui->Rules1), "Rules");
  EXPECT_EQ(TextOf(ui->Rules2), "Rules");
  EXPECT_EQ(TextOf(ui->GoodButton), "OK");
  EXPECT_EQ(TextOf(ui->RulesCount), screens::UIController::EnglishRulesText);
}

TEST_F(UIControllerTest, RusTextWritesTheRussianRulesAndEmptyTextsForMissingKeys) {
  // Only two keys are given, so every other text of the record is empty.
  LangSystem::lng = localisation::lang::FromJson(R"({"TapToPlay": "ИГРАТЬ", "Info17": "Спасибо"})");
  // Old text is put in first; otherwise an empty label could not show that the missing key was
  // written over it.
  ui->Name->text = "left over";
  ui->RUSText();
  EXPECT_EQ(TextOf(ui->TapToPlay), "ИГРАТЬ");
  EXPECT_EQ(TextOf(ui->Info17), "Спасибо");
  EXPECT_EQ(TextOf(ui->Name), "");
  EXPECT_EQ(TextOf(ui->Rules1), "Правила");
  EXPECT_EQ(TextOf(ui->Rules2), "Правила");
  EXPECT_EQ(TextOf(ui->GoodButton), "Хорошо");
  EXPECT_EQ(TextOf(ui->RulesCount), screens::UIController::RussianRulesText);
}

TEST(UIControllerRules, BothRulesTextsAsWrittenWithTheirRedPart) {
  const std::string_view english = screens::UIController::EnglishRulesText;
  EXPECT_TRUE(english.starts_with("Answer the quiz questions! <color=#FF0000> DO NOT REMOVE THE GAME"));
  EXPECT_TRUE(english.ends_with("The organizer of the prizes is the ZuMi Pizza company."));
  EXPECT_NE(english.find("by the \"Zumi Pizza\"\" pizza chain."), std::string_view::npos);
  // The start, the end and one phrase are compared above; the length also notices characters added
  // or lost in between.
  EXPECT_EQ(english.size(), 579u);

  const std::string_view russian = screens::UIController::RussianRulesText;
  EXPECT_TRUE(russian.starts_with("\"Отвечайте на вопросы викторины! <color=#FF0000>НЕ УДАЛЯЙТЕ ИГРУ"));
  EXPECT_TRUE(russian.ends_with("Организатором призов является компания «ЗуМи пицца»."));
  EXPECT_NE(russian.find("Всего можно накопить 5 попытки."), std::string_view::npos);

  // The colour tags are markup: the warning shows red, the rest in the label's colour.
  for (std::string_view rules : {english, russian}) {
    const auto runs = engine::Text::ParseRichText(rules);
    // One pair of colour tags cuts the text into three runs: before, inside and after. Only the
    // middle run carries a colour of its own.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].color.has_value());
    ASSERT_TRUE(runs[1].color.has_value());
    EXPECT_EQ(*runs[1].color, engine::Color::FromBytes(255, 0, 0));
    EXPECT_FALSE(runs[2].color.has_value());
  }
}

TEST_F(UIControllerTest, IeeWritesTheErrorPanelsTextsInTheCurrentLanguageUntilTheNextTable) {
  LangSystem::lng = Shipped("ru_RU");
  // Fills the error labels from the record first, so the texts read below must have been written
  // by IEE.
  ui->RUSText();
  // IEE chooses by this flag and not by the loaded record or the last text method: the Russian
  // table is on screen here, and still English comes out.
  shared::Statistic::Russian = false;
  ui->IEE();
  EXPECT_EQ(TextOf(ui->InternetErrorText3), "Please check your internet connection");
  EXPECT_EQ(TextOf(ui->InternetErrorText4), "TRY AGAIN");
  shared::Statistic::Russian = true;
  ui->IEE();
  EXPECT_EQ(TextOf(ui->InternetErrorText3), "Пожалуйста, проверьте ваше подключение к интернету");
  EXPECT_EQ(TextOf(ui->InternetErrorText4), "ПОПРОБОВАТЬ ЗАНОВО");
  // The two error labels belong to the table as well, so the next full text pass puts the record's
  // wording back.
  ui->ENGText();
  EXPECT_EQ(TextOf(ui->InternetErrorText4), LangSystem::lng.InternetErrorText4);
}

}  // namespace
}  // namespace screenstest
