/*
 * Checks that two text components rewrite their labels from the shared Russian flag on a tick.
 * Each test creates the components, hands them labels, ticks the engine and reads the label texts
 * back. The engine is reset before and after each test, so objects and labels do not carry over.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "localisation/LangSystemScene3.h"
#include "localisation/LanguageScene2.h"
#include "shared/Statistic.h"

namespace {

using localisation::LangSystemScene3;
using localisation::LanguageScene2;

class LangSceneTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Reset(); }
  void TearDown() override { engine::Engine::Reset(); }
  // Each call creates a new object, so two labels never share a Text component.
  static engine::Text& Label(const char* name) {
    return engine::GameObject::Create(name).AddComponent<engine::Text>();
  }
};

TEST_F(LangSceneTextsTest, TheRavadevoTextsFollowTheLanguageFlagInTheNextFrame) {
  auto& showcase = engine::GameObject::Create("Showcase").AddComponent<LanguageScene2>();
  auto& ar = engine::GameObject::Create("ARTexts").AddComponent<LangSystemScene3>();
  showcase.Rating = &Label("Rating");
  showcase.Assemble = &Label("Assemble");
  ar.Text1 = &Label("Text1");
  ar.Text2 = &Label("Text2");

  // The test has not touched the flag yet, so this tick also shows that Russian is the language
  // after a reset.
  engine::Engine::Tick(0.016f);
  EXPECT_EQ(showcase.Rating->text, "ВАШИ ОЧКИ");
  EXPECT_EQ(showcase.Assemble->text, "НАБИРАЙ ОЧКИ - ОТКРЫВАЙ НОВЫХ СПОРТСМЕНОВ И ЗРИТЕЛЕЙ");
  EXPECT_EQ(ar.Text1->text, "НАВЕДИ КАМЕРУ НА ВЕРХНЮЮ СТОРОНУ КОРОБКИ ОТ ПИЦЦЫ");
  // rfind with position 0 can match only at the very start, so this is a prefix test: 0 means the
  // text begins this way, and the rest is not compared.
  EXPECT_EQ(ar.Text2->text.rfind("ДОБРО ПОЖАЛОВАТЬ В AR-РЕЖИМ!\n\nПОЖАЛУЙСТА", 0), 0u);

  // Only the flag changes. Neither component is called, so each has to look at the flag again
  // during the tick.
  shared::Statistic::Russian = false;
  engine::Engine::Tick(0.016f);
  EXPECT_EQ(showcase.Rating->text, "YOUR POINTS");
  EXPECT_EQ(showcase.Assemble->text, "BUILD POINTS - UNLOCK NEW ATHLETES AND SPECTATORS");
  EXPECT_EQ(ar.Text1->text, "AIM THE CAMERA ON THE TOP SIDE OF THE PIZZA BOX");
  EXPECT_EQ(ar.Text2->text,
            "WELCOME TO AR-MODE!\n\nPLEASE FOLLOW THE SAFETY RULES AND REMEMBER THE IMPORTANCE OF PARENTAL "
            "SUPERVISION AND THE PHYSICAL HAZARDS OF THE REAL WORLD (FOR EXAMPLE, WHAT ARE YOU AROUND).");
}

TEST_F(LangSceneTextsTest, MissingLabelsAreSkippedAndThePresentOnesWritten) {
  auto& showcase = engine::GameObject::Create("Showcase").AddComponent<LanguageScene2>();
  auto& ar = engine::GameObject::Create("ARTexts").AddComponent<LangSystemScene3>();
  // Each component lacks a different one of its two labels, so a null pointer in either place must
  // not stop the other label from being written.
  showcase.Assemble = &Label("Assemble");  // no Rating label
  ar.Text1 = &Label("Text1");              // no Text2 label
  engine::Engine::Tick(0.016f);
  EXPECT_EQ(showcase.Assemble->text, "НАБИРАЙ ОЧКИ - ОТКРЫВАЙ НОВЫХ СПОРТСМЕНОВ И ЗРИТЕЛЕЙ");
  EXPECT_EQ(ar.Text1->text, "НАВЕДИ КАМЕРУ НА ВЕРХНЮЮ СТОРОНУ КОРОБКИ ОТ ПИЦЦЫ");
}

}  // namespace
