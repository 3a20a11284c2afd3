// The frame renderer on an offscreen picture: scene objects through the camera, and
// every kind of interface widget with its looks and animations.

#include <functional>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/InputField.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "engine/UI.h"
#include "engine/VideoPlayer.h"
#include "engine/sdl/Theme.h"
#include "tests/app/OffscreenFixture.h"
#include "tests/support/SceneFixture.h"

namespace apptest {
namespace {

using engine::Color;
using engine::Vector3;
using engine::sdl::Picture;

class RendererTest : public OffscreenTest {};

TEST_F(RendererTest, ASolidBoxShowsWhereTheCameraSeesItAndTriggersStayInvisible) {
  Camera({0, 2, -8}, {0, 1, 0});
  auto& crate = engine::GameObject::Create("Crate");
  crate.transform().SetPosition({0, 1, 0});
  crate.AddComponent<engine::BoxCollider>().size = {2, 2, 2};
  auto& zone = engine::GameObject::Create("Zone");
  zone.transform().SetPosition({4, 1, 0});
  auto& trigger = zone.AddComponent<engine::BoxCollider>();
  trigger.size = {2, 2, 2};
  trigger.isTrigger = true;

  const Picture with = Draw();
  // Read after Draw, so that the points are projected with the view of the frame just drawn.
  const engine::sdl::WorldView& view = renderer->world();
  const engine::Vector2 crateAt = view.Project(view.ToView({0, 1, 0}));
  const engine::Vector2 zoneAt = view.Project(view.ToView({4, 1, 0}));
  // Hiding the crate gives the bare background at both spots, the colour that InkIn measures
  // against.
  crate.SetActive(false);
  const Picture without = Draw();

  const int cx = static_cast<int>(crateAt.x);
  const int cy = static_cast<int>(crateAt.y);
  // The square holds 100 pixels, so more than 90 of them must differ from the background.
  EXPECT_GT(with.InkIn(cx - 5, cy - 5, 10, 10, without.at(cx, cy)), 90) << "the crate covers its spot";
  EXPECT_EQ(with.InkIn(static_cast<int>(zoneAt.x) - 5, static_cast<int>(zoneAt.y) - 5, 10, 10,
                       without.at(static_cast<int>(zoneAt.x), static_cast<int>(zoneAt.y))),
            0)
      << "a trigger zone is not a thing to see";
}

TEST_F(RendererTest, AnImageFillsItsRectWithItsColour) {
  auto& canvas = Canvas();
  Box(canvas, "Red", 100, 200, 400, 300, Color::FromBytes(220, 30, 30));
  const Picture picture = Draw();
  const Color inside = picture.colorAt(Px(300), Px(350));
  EXPECT_GT(inside.r, 0.75f);
  EXPECT_LT(inside.g, 0.25f);
  // The box spans x 100 to 500, so 700 is well clear of its right edge. Red minus blue tells the
  // red image from what lies behind it.
  const Color outside = picture.colorAt(Px(700), Px(350));
  EXPECT_LT(outside.r - outside.b, 0.3f) << "the sky, not the image";
}

TEST_F(RendererTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
  auto& low = Canvas(1);
  auto& high = Canvas(5);
  // Blue is made before Red on the same rectangle, so drawing the boxes simply in order of
  // creation would leave Red on top.
  Box(high, "Blue", 100, 100, 400, 400, Color::FromBytes(20, 40, 230));
  Box(low, "Red", 100, 100, 400, 400, Color::FromBytes(230, 20, 20));
  Box(low, "Green", 600, 100, 400, 400, Color::FromBytes(20, 200, 20));
  Box(low, "Yellow", 600, 100, 400, 400, Color::FromBytes(240, 220, 20));
  const Picture picture = Draw();
  EXPECT_GT(picture.colorAt(Px(300), Px(300)).b, 0.7f) << "the higher canvas wins";
  const Color right = picture.colorAt(Px(800), Px(300));
  // Red is the channel that decides: Yellow has 240 of 255, Green only 20. The check on green
  // alone would pass for both.
  EXPECT_GT(right.r, 0.7f);
  EXPECT_GT(right.g, 0.7f) << "the later sibling wins";
}

TEST_F(RendererTest, APanelFadesInWithItsAnimatorAndIsNotDrawnWhileHidden) {
  auto& canvas = Canvas();
  auto& panel = Box(canvas, "Panel", 100, 300, 800, 600, Color::FromBytes(240, 20, 20));
  auto& animator = panel.gameObject().AddComponent<engine::Animator>(engine::AnimatorController::Panel(0.5f));
  // One tick before the first picture, with no trigger set, so the panel is seen in its starting,
  // hidden state.
  Tick();
  const Picture before = Draw();
  const int x = Px(500);
  const int y = Px(600);
  // Red minus blue measures how much of the panel shows through: its own colour gives about 0.86,
  // whatever is behind it should give little.
  const float hiddenRed = before.colorAt(x, y).r - before.colorAt(x, y).b;

  animator.SetTrigger("on");
  Tick(15);  // a quarter second: half way
  const Color half = Draw().colorAt(x, y);
  // 45 frames in all are 0.75 s, past the end of the half-second fade.
  Tick(30);
  const Color full = Draw().colorAt(x, y);

  EXPECT_LT(hiddenRed, 0.2f);
  // The margins make the three pictures rise in steps, so a panel that jumped straight to full
  // strength at the trigger would fail the next check.
  EXPECT_GT(half.r - half.b, hiddenRed + 0.2f);
  EXPECT_GT(full.r - full.b, half.r - half.b + 0.1f);
  EXPECT_GT(full.r, 0.85f);
}

TEST_F(RendererTest, APressedButtonLooksDarkerAndADisabledOneGreyer) {
  auto& canvas = Canvas();
  auto& face = Box(canvas, "Play", 200, 600, 600, 200, Color::FromBytes(255, 122, 26));
  auto& button = face.gameObject().AddComponent<engine::Button>();
  // 60 units inside the left edge and half way down the face; the same pixel is read for all three
  // looks.
  const int x = Px(260);
  const int y = Px(700);
  const Color normal = Draw().colorAt(x, y);
  // The press is an argument of this one draw, so the disabled picture below is taken without it.
  const Color pressed = Draw(&button).colorAt(x, y);
  button.interactable = false;
  const Color disabled = Draw().colorAt(x, y);

  EXPECT_LT(Luma(pressed), Luma(normal) - 0.05f);
  EXPECT_LT(Saturation(disabled), Saturation(normal) - 0.2f);
}

// Each widget change must show on screen: the pixels of its rectangle change.
struct Change {
  // Names the case in the trace of a failed check.
  const char* what;
  // Runs on an empty canvas before the first picture and stores the new widget in a pointer of the
  // test.
  std::function<void(engine::GameObject& canvas)> build;
  // Runs between the two pictures and works on the widget that build stored.
  std::function<void()> change;
};

TEST_F(RendererTest, EveryWidgetShowsItsState) {
  // These live outside the table because build and change share them by reference. Each case sets
  // its pointer before using it; after the next Reset the old value must not be used, and the two
  // input field cases share one pointer.
  engine::Slider* slider = nullptr;
  engine::Toggle* toggle = nullptr;
  engine::InputField* field = nullptr;
  engine::Text* label = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::VideoPlayer* video = nullptr;
  engine::Image* bar = nullptr;
  const std::vector<Change> changes = {
      {"time bar",
       [&](engine::GameObject& c) {
         slider = &Node(c, "TimeBar", 100, 800, 880, 60).AddComponent<engine::Slider>();
         // Starts nearly full, so that the drop to 0.2 moves the bar over most of its length.
         slider->value = 0.9f;
       },
       [&] { slider->SetValue(0.2f); }},
      {"toggle",
       [&](engine::GameObject& c) {
         toggle = &Node(c, "Politic", 100, 800, 600, 120).AddComponent<engine::Toggle>();
       },
       [&] { toggle->SetIsOn(true); }},
      {"input field text",
       [&](engine::GameObject& c) {
         field = &Node(c, "Name", 100, 800, 880, 140).AddComponent<engine::InputField>();
         field->placeholder = "Имя";
       },
       [&] { field->Type("Иван Петров"); }},
      {"focused input field",
       [&](engine::GameObject& c) {
         field = &Node(c, "Town", 100, 800, 880, 140).AddComponent<engine::InputField>();
       },
       [&] { engine::UI::Focus(field); }},
      {"label text", [&](engine::GameObject& c) { label = &Label(c, "Score", 100, 800, 880, 140, "12"); },
       [&] { label->text = "<color=#FF0000>1200</color>"; }},
      {"canvas group alpha",
       [&](engine::GameObject& c) {
         auto& image = Box(c, "Card", 100, 800, 880, 200, Color::FromBytes(20, 20, 200));
         group = &image.gameObject().AddComponent<engine::CanvasGroup>();
       },
       [&] { group->alpha = 0.3f; }},
      {"filled image",
       [&](engine::GameObject& c) {
         bar = &Box(c, "Fill", 100, 800, 880, 100, Color::FromBytes(20, 200, 20));
         bar->type = engine::Image::Type::Filled;
       },
       [&] { bar->fillAmount = 0.3f; }},
      {"video frames",
       [&](engine::GameObject& c) {
         video = &Node(c, "RewardVideo", 100, 700, 880, 400).AddComponent<engine::VideoPlayer>();
         video->clip = "RewardVideo";
         video->frameCount = 300;
       },
       [&] {
         video->Play();
         // 90 frames are 1.5 s of playback. The other changes need no tick between the pictures.
         Tick(90);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Clears the widget of the previous case, so a difference can come only from the one under
    // test.
    engine::Engine::Reset();
    auto& canvas = Canvas();
    c.build(canvas);
    Tick();
    const Picture before = Draw();
    c.change();
    const Picture after = Draw(nullptr, 0.3f);
    const double changed = Picture::Difference(before, after);
    // Taken as a share of the 540 x 960 picture, this is about 260 pixels.
    EXPECT_GT(changed, 0.0005) << "nothing changed on screen";
    // The largest widget, the video, covers 440 x 200 pixels, about 0.17 of the picture, so a half
    // would mean that the rest changed as well.
    EXPECT_LT(changed, 0.5) << "more changed than the widget";
  }
}

TEST_F(RendererTest, AnInputFieldShowsItsPlaceholderUntilSomethingIsTyped) {
  auto& canvas = Canvas();
  auto& field = Node(canvas, "Name", 100, 800, 880, 140).AddComponent<engine::InputField>();
  // Taken before a placeholder is set, as the proof that the field alone leaves no ink in the text
  // area.
  const Picture empty = Draw();
  field.placeholder = "Имя";
  const Picture placeholder = Draw();
  // The same word as the placeholder, so the difference has to come from how it is drawn, not from
  // other letters.
  field.Type("Имя");
  const Picture typed = Draw();
  const int x = Px(130);
  const int y = Px(820);
  const int w = Px(400);
  const int h = Px(100);
  // The field's own background, read at pixel (350, 435): inside the field but right of the text
  // area, which ends at x 265.
  const std::uint32_t paper = empty.at(Px(700), Px(870));
  EXPECT_EQ(empty.InkIn(x, y, w, h, paper), 0);
  EXPECT_GT(placeholder.InkIn(x, y, w, h, paper), 20);
  EXPECT_GT(Picture::Difference(placeholder, typed), 0.0002) << "typed text looks unlike the placeholder";
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// The renderer draws the engine's order into a buffer it keeps from frame to
// frame; a reused buffer must give the same order as a fresh one as the scene changes.
TEST(RendererDrawOrder, AReusedBufferGivesTheOrderOfAFreshOne) {
  testsupport::SceneFixture scene;
  scene.PrepareLaterLaunch();
  ASSERT_TRUE(scene.OpenMenu());
  // Kept across the steps, while fresh starts empty in each. If DrawOrder added to what it was
  // given, this list would be longer than the fresh one from the second step on.
  std::vector<engine::GameObject*> reused;
  for (int step = 0; step < 3; ++step) {
    std::vector<engine::GameObject*> fresh;
    engine::UI::DrawOrder(fresh);
    engine::UI::DrawOrder(reused);
    // Two empty lists would be equal too; this rules that out.
    EXPECT_GT(reused.size(), 100u);
    EXPECT_EQ(reused, fresh);
    // The first step compares the menu. The run starts after it, so the second and third compare
    // the scene 2 s and 4 s later, with other objects in the order.
    if (step == 0) {
      ASSERT_TRUE(scene.StartRun());
    }
    scene.RunFor(2.0f);
  }
}

}  // namespace
}  // namespace apptest
