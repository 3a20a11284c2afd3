/*
 * Checks the controller's information side: the link buttons, the privacy policy page, the rules
 * panel and the link tables in the shipped settings. The fixture installs made-up settings, the
 * tests press a handler, and the result is read from the list of opened addresses or from the
 * panels' triggers. The settings are shared by the whole process, so TearDown resets them to keep
 * them out of other tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;

class ShowcaseInfoTest : public showcasetest::ShowcaseTest {
 protected:
  void SetUp() override {
    ShowcaseTest::SetUp();
    shared::BuildSettings settings;
    settings.privacyPolicyPage = "https://pizza.test/policy";
    // The tables overlap only in part: one key has a VK and a Telegram page but no Instagram page,
    // another lacks only the VK one. A lookup in the wrong table therefore opens a wrong address
    // or one where none is expected.
    settings.vkPages = {{"Anna", "https://vk.test/anna"}, {"Ilya", "https://vk.test/ilya"}};
    settings.telegramPages = {{"Anna", "https://t.test/anna"}, {"Sonya", "https://t.test/sonya"}};
    settings.instagramPages = {{"Sonya", "https://insta.test/sonya"}};
    settings.organisationPages = {{"Maker", "https://maker.test"}, {"Partner", "https://partner.test"}};
    shared::BuildSettings::Set(settings);
    ui = &GameObject::Create("UIController").AddComponent<screens::UIController>();
    ui->InfoPanel = &AnimatorOn(GameObject::Create("InfoPanel"));
    ui->Rules = &AnimatorOn(GameObject::Create("Rules"));
  }
  void TearDown() override {
    shared::BuildSettings::Reset();
    ShowcaseTest::TearDown();
  }
  static std::vector<std::string> Opened() { return engine::Application::openedUrls(); }

  screens::UIController* ui = nullptr;
};

TEST_F(ShowcaseInfoTest, LinkKeysMatchExactlyWithCaseInTheirOwnTableOnly) {
  using Op = void (screens::UIController::*)(std::string_view);
  struct Case {
    // A pointer to a member function, so that one loop can drive all four link handlers.
    Op op;
    const char* key;
    const char* opens;  // empty: nothing
  };
  const Case cases[] = {
      {&screens::UIController::VKLink, "Anna", "https://vk.test/anna"},
      {&screens::UIController::VKLink, "Ilya", "https://vk.test/ilya"},
      {&screens::UIController::VKLink, "anna", ""},
      {&screens::UIController::VKLink, "ANNA", ""},
      {&screens::UIController::VKLink, "Anna ", ""},
      {&screens::UIController::VKLink, "Sonya", ""},  // a member with no VK page
      {&screens::UIController::VKLink, "", ""},
      {&screens::UIController::TelegaLink, "Sonya", "https://t.test/sonya"},
      {&screens::UIController::TelegaLink, "Ilya", ""},
      {&screens::UIController::InstaLink, "Sonya", "https://insta.test/sonya"},
      {&screens::UIController::InstaLink, "Anna", ""},
      {&screens::UIController::MBinfo, "Maker", "https://maker.test"},
      {&screens::UIController::MBinfo, "Partner", "https://partner.test"},
      {&screens::UIController::MBinfo, "maker", ""},
      {&screens::UIController::MBinfo, "Anna", ""},
  };
  for (const auto& c : cases) {
    // Clears the addresses opened by the previous case, so each comparison sees only its own.
    engine::Application::Reset();
    (ui->*c.op)(c.key);
    if (std::string(c.opens).empty()) {
      EXPECT_TRUE(Opened().empty()) << "key \"" << c.key << "\"";
    } else {
      // Comparing the whole list also catches a handler that opens the right page twice or a
      // second page beside it.
      EXPECT_EQ(Opened(), std::vector<std::string>{c.opens}) << "key \"" << c.key << "\"";
    }
  }
}

TEST_F(ShowcaseInfoTest, PolicyButtonOpensThePolicyPage) {
  ui->PoliticButton();
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://pizza.test/policy"});
}

TEST_F(ShowcaseInfoTest, NoPolicyPageOpensNothingAndSaysSo) {
  // The controller already exists at this point, so it has to read the settings when the button is
  // pressed and not keep a copy from its creation.
  shared::BuildSettings::Set(shared::BuildSettings{});
  ui->PoliticButton();
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(engine::Log::Contains("privacy-policy"));
}

// The two panels take turns: opening the rules sends the information panel off, and closing them
// brings it back. That makes two "on" triggers in all, one from InfoPanelOn and one from RulesOff.
TEST_F(ShowcaseInfoTest, RulesOpenFromTheInformationPanelAndCloseBackToIt) {
  ui->InfoPanelOn();
  EXPECT_EQ(ui->InfoPanel->lastTrigger(), "on");
  ui->RulesOn();
  EXPECT_EQ(ui->InfoPanel->lastTrigger(), "off");
  EXPECT_EQ(ui->Rules->lastTrigger(), "on");
  ui->RulesOff();
  EXPECT_EQ(ui->Rules->lastTrigger(), "off");
  EXPECT_EQ(ui->InfoPanel->lastTrigger(), "on");
  EXPECT_EQ(ui->InfoPanel->TriggerCount("on"), 2);
  ui->InfoPanelOff();
  EXPECT_EQ(ui->InfoPanel->lastTrigger(), "off");
}

TEST_F(ShowcaseInfoTest, TheShippedSettingsCarryEveryLinkTable) {
  // Reads the real configuration file, not the fixture's settings. The macro must expand to a
  // string literal, because the rest of the path is joined to it by literal concatenation.
  const auto shipped = shared::BuildSettings::FromFile(ZUMI_ASSETS_DIR "/../config/zumi.json");
  EXPECT_FALSE(shipped.privacyPolicyPage.empty());
  EXPECT_FALSE(shipped.vkPages.empty());
  EXPECT_FALSE(shipped.telegramPages.empty());
  EXPECT_FALSE(shipped.instagramPages.empty());
  EXPECT_EQ(shipped.organisationPages.size(), 2u);
}

}  // namespace
