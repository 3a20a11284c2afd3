// The refresh button's ten-second cooldown and its Russian caption.

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "screens/RefreshButton.h"

namespace {

class RefreshButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::GameObject& object = engine::GameObject::Create("RefreshButton");
    button = &object.AddComponent<engine::Button>();
    refresh = &object.AddComponent<screens::RefreshButton>();
    refresh->Timer = &engine::GameObject::Create("Caption", object).AddComponent<engine::Text>();
    refresh->Timer->text = "Обновить";
    // The click is wired to the cooldown by hand here, as the component is created without a scene
    // that would do it.
    button->onClick += [this] { refresh->StartCooldawn(); };
  }
  void TearDown() override { engine::Engine::Reset(); }
  // Ten of these frames make one second.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Tick(0.1f);
  }
  engine::Button* button = nullptr;
  screens::RefreshButton* refresh = nullptr;
};

TEST_F(RefreshButtonTest, CountsDownFromNineAndIsReadyAgainAfterTenSeconds) {
  Frames(2);
  EXPECT_EQ(refresh->Timer->text, "Обновить");
  button->Click();
  EXPECT_FALSE(button->interactable);
  EXPECT_FALSE(screens::RefreshButton::canRefresh);
  Frames(1);
  // The caption shows the whole seconds left: 9.9 after one frame gives 9, 4.9 after 51 frames
  // gives 4, and 0.1 after 99 frames gives 0.
  EXPECT_EQ(refresh->Timer->text, "Обновить(9)");
  Frames(50);
  EXPECT_EQ(refresh->Timer->text, "Обновить(4)");
  EXPECT_FALSE(button->interactable);
  Frames(48);
  EXPECT_EQ(refresh->Timer->text, "Обновить(0)");
  // That makes 101 frames, or 10.1 s. The spare frame covers the rounding that builds up when 0.1
  // is added a hundred times.
  Frames(2);  // 10 s have passed
  EXPECT_EQ(refresh->Timer->text, "Обновить");
  EXPECT_TRUE(button->interactable);
  EXPECT_TRUE(screens::RefreshButton::canRefresh);
  Frames(10);
  EXPECT_EQ(refresh->Timer->text, "Обновить");
}

TEST_F(RefreshButtonTest, ThePressIsSharedByEveryRefreshButton) {
  engine::GameObject& other = engine::GameObject::Create("OtherRefresh");
  auto& otherButton = other.AddComponent<engine::Button>();
  // This one gets no caption and is never clicked. It reacts only through the static canRefresh
  // flag, which the first button's press clears.
  auto& otherRefresh = other.AddComponent<screens::RefreshButton>();
  button->Click();
  EXPECT_FALSE(screens::RefreshButton::canRefresh);
  Frames(101);
  EXPECT_TRUE(screens::RefreshButton::canRefresh);
  EXPECT_TRUE(otherButton.interactable);
  // The other one counted down too, until the shared flag came back.
  EXPECT_LT(otherRefresh.time, 1.0f);
}

}  // namespace
