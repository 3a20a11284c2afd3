/*
 * Checks the user interface: which control a tap reaches, how rectangles follow their anchors, how
 * toggles, fields and sliders take values, and how colour tags in text are parsed. Taps come in
 * two kinds, by object name and by a point on the canvas, and both report whether a control took
 * them. The fixture supplies one stretched canvas, and the tests hang their controls under it.
 * Text parsing is tested on its own, without a scene.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UI.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

class UIFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvas = &GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>().Stretch();
  }
  // Centres a 200 by 100 button at an offset from the middle of its parent. The handler keeps the
  // clicks pointer, so the counter must live as long as the button can be tapped.
  Button& MakeButton(const std::string& name, GameObject& parent, Vector2 at, int* clicks) {
    GameObject& object = GameObject::Create(name, parent);
    object.AddComponent<RectTransform>().Center(at, {200, 100});
    object.AddComponent<Image>();
    auto& button = object.AddComponent<Button>();
    button.onClick += [clicks] { ++*clicks; };
    return button;
  }
  GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(UIFixture, TapByNameHonoursInteractableAndEveryCanvasGroupAbove) {
  GameObject& panel = GameObject::Create("Panel", *canvas);
  auto& outer = panel.AddComponent<CanvasGroup>();
  GameObject& inner = GameObject::Create("Inner", panel);
  auto& innerGroup = inner.AddComponent<CanvasGroup>();
  int clicks = 0;
  Button& play = MakeButton("Play", inner, {0, 0}, &clicks);

  struct Case {
    bool button, outerGroup, innerGroup, active, ignoreParents;
    bool clicked;
  };
  // The first row has everything on and clicks. The next four each turn off one thing (the button,
  // the outer group, the inner group, the panel) and block the tap. In the last the outer group is
  // off, but the inner one ignores its parents, so the tap goes through.
  const Case cases[] = {
      {true, true, true, true, false, true},   {false, true, true, true, false, false},
      {true, false, true, true, false, false}, {true, true, false, true, false, false},
      {true, true, true, false, false, false}, {true, false, true, true, true, true},
  };
  for (const auto& c : cases) {
    // Every row sets all five switches, so nothing carries over from the row before.
    play.interactable = c.button;
    outer.interactable = c.outerGroup;
    innerGroup.interactable = c.innerGroup;
    innerGroup.ignoreParentGroups = c.ignoreParents;
    panel.SetActive(c.active);
    const int before = clicks;
    EXPECT_EQ(UI::Tap("Play"), c.clicked);
    EXPECT_EQ(clicks - before, c.clicked ? 1 : 0);
  }
  EXPECT_FALSE(UI::Tap("Nothing"));
}

TEST_F(UIFixture, TapAtReachesTheTopmostCatcherOnly) {
  int lower = 0, upper = 0;
  MakeButton("Lower", *canvas, {0, 0}, &lower);
  // The button spans x 440 to 640 and y 910 to 1010 around the centre, so this point hits it and
  // (10, 10) does not.
  EXPECT_TRUE(UI::TapAt(540, 960));  // the centre of the canvas
  EXPECT_FALSE(UI::TapAt(10, 10));
  EXPECT_EQ(lower, 1);

  // A later sibling is on top: a button there takes the tap.
  Button& top = MakeButton("Upper", *canvas, {50, 0}, &upper);
  // Shifted by 50, the upper button spans x 490 to 690 and still covers 540, so both buttons lie
  // under this point and just one may count it.
  EXPECT_TRUE(UI::TapAt(540, 960));
  EXPECT_EQ(upper, 1);
  // A usable-looking tap on a non-interactable top button is swallowed.
  top.interactable = false;
  EXPECT_FALSE(UI::TapAt(540, 960));
  // The lower button is usable and under the point, but still has its one click: a disabled
  // control blocks the tap instead of letting it fall through.
  EXPECT_EQ(lower, 1);

  // A full-screen blocker on a higher canvas swallows every tap under it.
  top.interactable = true;
  GameObject& blockCanvas = GameObject::Create("BlockCanvas");
  blockCanvas.AddComponent<Canvas>().sortingOrder = 10;
  blockCanvas.AddComponent<RectTransform>().Stretch();
  // The image has no button, yet it catches the tap; half transparency does not let taps through
  // either.
  blockCanvas.AddComponent<Image>().color = Color(0, 0, 0, 0.5f);
  EXPECT_FALSE(UI::TapAt(540, 960));
  blockCanvas.SetActive(false);
  EXPECT_TRUE(UI::TapAt(540, 960));
  EXPECT_EQ(upper, 2);
  // Children of a button pass their taps up to it; labels do not catch taps.
  GameObject& label = GameObject::Create("Label", top.gameObject());
  // Stretched over the whole button, the label is certain to lie under the tapped point.
  label.AddComponent<RectTransform>().Stretch();
  label.AddComponent<Text>().text = "Play";
  EXPECT_TRUE(UI::TapAt(540, 960));
  EXPECT_EQ(upper, 3);
}

TEST_F(UIFixture, RectsFollowAnchorsInReferenceUnits) {
  GameObject& bar = GameObject::Create("Bar", *canvas);
  auto& rt = bar.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 0};
  rt.pivot = {0.5f, 0};
  rt.sizeDelta = {-40, 120};  // full width less 20 each side, 120 high, at the top
  rt.anchoredPosition = {0, 10};
  // The anchors span the full width of 1080, and -40 makes it 1040. The anchor point is at 540 and
  // the pivot at half the width, so x is 540 - 520 = 20. Vertically both anchors and the pivot are
  // 0, so y is just the offset of 10.
  const Rect r = rt.rect();
  EXPECT_FLOAT_EQ(r.x, 20);
  EXPECT_FLOAT_EQ(r.y, 10);
  EXPECT_FLOAT_EQ(r.width, 1040);
  EXPECT_FLOAT_EQ(r.height, 120);
}

TEST_F(UIFixture, TogglesInputFieldsAndSliders) {
  GameObject& politic = GameObject::Create("Politic", *canvas);
  auto& toggle = politic.AddComponent<Toggle>();
  std::vector<bool> changes;
  toggle.onValueChanged += [&](bool on) { changes.push_back(on); };
  EXPECT_TRUE(UI::Tap("Politic"));
  EXPECT_TRUE(toggle.isOn);
  // The silent change puts the toggle back without an entry in changes, so the two entries come
  // from the tap and from SetIsOn.
  toggle.SetIsOnWithoutNotify(false);
  toggle.SetIsOn(true);
  EXPECT_EQ(changes, (std::vector<bool>{true, true}));

  GameObject& name = GameObject::Create("NameOfWinnerField", *canvas);
  auto& field = name.AddComponent<InputField>();
  field.characterLimit = 5;
  std::string ended;
  field.onEndEdit += [&](const std::string& t) { ended = t; };
  EXPECT_TRUE(UI::TypeInto("NameOfWinnerField", "Анастасия"));
  // Each of these letters takes two bytes in UTF-8, so five characters are ten bytes; a cut at
  // five bytes would split the third letter.
  EXPECT_EQ(field.text, "Анаст");  // cut by characters, not bytes
  EXPECT_EQ(ended, "Анаст");
  EXPECT_TRUE(field.isFocused());
  field.interactable = false;
  EXPECT_FALSE(UI::TypeInto("NameOfWinnerField", "x"));

  GameObject& timer = GameObject::Create("Timer", *canvas);
  auto& slider = timer.AddComponent<Slider>();
  slider.maxValue = 1400;
  slider.SetValue(2000);
  // Values above the maximum are held at it: 2000 becomes 1400. Then 700 of 1400 gives 0.5.
  EXPECT_FLOAT_EQ(slider.value, 1400);
  slider.SetValue(700);
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.5f);
}

TEST(TextTest, ColorTagsBecomeRuns) {
  using Runs = std::vector<TextRun>;
  const Color red = *Color::FromHex("#FF0000");
  // The tags vanish but the spaces around and inside them stay, and text outside a colour tag has
  // no colour at all rather than a default one.
  EXPECT_EQ(Text::ParseRichText("Answer! <color=#FF0000> DO NOT REMOVE </color> more"),
            (Runs{{"Answer! ", std::nullopt}, {" DO NOT REMOVE ", red}, {" more", std::nullopt}}));
  // Bold carries over into the nested colour, so the second run is both; the name red gives the
  // same colour as #FF0000.
  EXPECT_EQ(Text::ParseRichText("<b>bold <color=red>both</color></b>"),
            (Runs{{"bold ", std::nullopt, true}, {"both", red, true}}));
  // Not markup: shown as written.
  EXPECT_EQ(Text::ParseRichText("a < b </color> <color=nonsense>x"),
            (Runs{{"a < b </color> <color=nonsense>x", std::nullopt}}));
  Text label;
  label.text = "<color=#00FF00>Зуми</color> pizza";
  EXPECT_EQ(label.plainText(), "Зуми pizza");
  // With rich text off the tags are ordinary characters, so the plain text equals the raw text.
  label.richText = false;
  EXPECT_EQ(label.plainText(), label.text);
}
