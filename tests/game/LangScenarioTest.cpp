// The interface language on the real scene 0: the start-up choice and the language panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/Prefs.h"
#include "localisation/LangSystem.h"
#include "scenes/InterfaceLayout.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using testsupport::SceneFixture;

// Opens the real menu and compares the stored language code, the Russian flag and the label texts
// with each other. SetUp prepares a later launch, then a test may store a choice, and only after
// that does OpenMenu run the start-up that reads it. The last test changes the language from
// inside the running scene by tapping through its panels.
class LangScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.PrepareLaterLaunch(); }

  SceneFixture scene;
};

TEST_F(LangScenarioTest, NoStoredChoiceStartsInRussian) {
  ASSERT_TRUE(scene.OpenMenu());
  EXPECT_EQ(engine::Prefs::GetString("Language"), "ru_RU");
  EXPECT_TRUE(shared::Statistic::Russian);
  EXPECT_EQ(scene.TextOf("TapToPlay"), "НАЖМИ, ЧТОБЫ ИГРАТЬ");
  EXPECT_EQ(scene.TextOf("GoodButton"), "Хорошо");
}

TEST_F(LangScenarioTest, AStoredEnglishChoiceSurvivesTheRestart) {
  // Has to be stored before OpenMenu. Left out, the start would settle on ru_RU as in the test
  // above.
  engine::Prefs::SetString("Language", "en_EN");
  ASSERT_TRUE(scene.OpenMenu());
  EXPECT_EQ(engine::Prefs::GetString("Language"), "en_EN");
  EXPECT_FALSE(shared::Statistic::Russian);
  EXPECT_EQ(scene.TextOf("TapToPlay"), "TAP TO PLAY");
  EXPECT_EQ(scene.TextOf("GoodButton"), "OK");
}

TEST_F(LangScenarioTest, TheLanguagePanelSwitchesTheTextsAndStoresEachChoice) {
  ASSERT_TRUE(scene.OpenMenu());
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::MoreButton));
  scene.RunFor(1.0f);
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::LanguageButton));
  scene.RunFor(1.0f);
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::EnglishButton));
  // No RunFor separates the tap from these reads, so the choice is stored and the labels rewritten
  // without a further wait.
  EXPECT_EQ(engine::Prefs::GetString("Language"), "en_EN");
  EXPECT_EQ(scene.TextOf("TapToPlay"), "TAP TO PLAY");
  EXPECT_EQ(scene.TextOf("ChooseTheLanguage"), "Choose the language");
  scene.RunFor(1.0f);  // past the click's interface lock
  ASSERT_TRUE(scene.Tap(scenes::InterfaceNames::RussianButton));
  EXPECT_EQ(engine::Prefs::GetString("Language"), "ru_RU");
  EXPECT_EQ(localisation::LangSystem::lng.TapToPlay, "НАЖМИ, ЧТОБЫ ИГРАТЬ");
  EXPECT_EQ(scene.TextOf("ChooseTheLanguage"), "Выберите язык");
}

}  // namespace
