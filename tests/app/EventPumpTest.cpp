// What the window's events do: taps reach the topmost usable control through the
// engine's routing, typed text in both alphabets reaches the focused field, the game's
// keys and the mouse reach the engine's input.

#include <SDL.h>

#include <string>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/InputField.h"
#include "engine/UI.h"
#include "engine/sdl/EventPump.h"
#include "tests/app/OffscreenFixture.h"

namespace apptest {
namespace {

using engine::Key;
using engine::Vector2;
using engine::sdl::EventPump;

// Scancodes are the USB usage numbers of the keys' places.
constexpr int kScancodeK = 14;
constexpr int kScancodeP = 19;
constexpr int kScancodeT = 23;
constexpr int kScancodeU = 24;
constexpr int kScancodeReturn = 40;
constexpr int kScancodeBackspace = 42;

class EventPumpTest : public OffscreenTest {
 protected:
  void SetUp() override {
    OffscreenTest::SetUp();
    // The pump is built on the display, so the base fixture has to create that first; TearDown
    // goes the other way and drops the pump before the display.
    pump = std::make_unique<EventPump>(*display);
  }
  void TearDown() override {
    pump.reset();
    OffscreenTest::TearDown();
  }
  // The box is 400 x 200 reference points: placed at (300, 800) it reaches (700, 1000), so the
  // tests' taps at (500, 900) hit its middle. The handler keeps a reference to clicks, so the
  // counter must live as long as the button can be clicked.
  engine::Button& MakeButton(engine::GameObject& canvas, const std::string& name, float x, float y,
                             int& clicks) {
    auto& image = Box(canvas, name, x, y, 400, 200, engine::Color::FromBytes(255, 122, 26));
    auto& button = image.gameObject().AddComponent<engine::Button>();
    button.onClick += [&clicks] { ++clicks; };
    return button;
  }
  // Window pixels of a reference point (the offscreen picture is the window here).
  static Vector2 At(float x, float y) { return {x * kScale, y * kScale}; }
  void Click(Vector2 at) {
    pump->PointerDown(at);
    pump->PointerUp(at);
  }

  std::unique_ptr<EventPump> pump;
};

TEST_F(EventPumpTest, APressAndReleaseOnAButtonClicksItOnce) {
  auto& canvas = Canvas();
  int clicks = 0;
  auto& button = MakeButton(canvas, "Play", 300, 800, clicks);
  pump->PointerDown(At(500, 900));
  EXPECT_EQ(pump->pressed(), &button) << "drawn pressed while held";
  EXPECT_EQ(clicks, 0);
  // The pointer has moved a little since the press but is still on the button, so the click
  // counts.
  pump->PointerUp(At(510, 905));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(pump->pressed(), nullptr);
}

// A tap counts when it was made: the next frame reads it, but it carries the last frame's
// time plus the wall time since that frame's poll (capped as a frame is), so the quiz's
// answer time does not depend on the frame rate.
TEST_F(EventPumpTest, ATapCarriesTheGameTimeItWasMadeAt) {
  auto& canvas = Canvas();
  int clicks = 0;
  auto& button = MakeButton(canvas, "Answer", 300, 800, clicks);
  double madeAt = -1;
  // Read inside the handler because the tap's own time holds only while the tap is being handled.
  button.onClick += [&madeAt] { madeAt = engine::Input::eventTime(); };
  // The offscreen picture needs no SDL; the window's event queue does.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // A failed ASSERT returns from the test early; the destructor shuts the event queue down on that
  // path too.
  struct Events {
    ~Events() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
  } events;
  // Sets the wall-clock point from which the tap's delay is measured.
  pump->Poll();  // the frame before the tap
  const double frameTime = engine::Time::timeAsDouble();
  SDL_Delay(200);
  for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    // The event carries whole window pixels, so the reference point is scaled first.
    event.button.x = static_cast<Sint32>(At(500, 900).x);
    event.button.y = static_cast<Sint32>(At(500, 900).y);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  pump->Poll();
  ASSERT_EQ(clicks, 1);
  // The bound is 0.19 and not 0.2 to leave room for clock rounding. A slow machine may wait longer
  // than 200 ms, which the cap in the next check allows for.
  EXPECT_GE(madeAt, frameTime + 0.19) << "made 0.2 s after the last frame's poll";
  EXPECT_LE(madeAt, frameTime + engine::Time::maximumDeltaTime() + 1e-9) << "capped as a frame is";
  EXPECT_EQ(engine::Input::eventTime(), engine::Time::timeAsDouble()) << "no stamp outside the tap";
}

TEST_F(EventPumpTest, ReleasingAwayFromTheButtonDoesNotClickIt) {
  auto& canvas = Canvas();
  int clicks = 0;
  MakeButton(canvas, "Play", 300, 800, clicks);
  pump->PointerDown(At(500, 900));
  // The release is 500 points below the button's lower edge at 1000.
  pump->PointerUp(At(500, 1500));
  EXPECT_EQ(clicks, 0);
}

// Both buttons share one place, and one tap is made per row. The disabled row expects 0 and 0: the
// tap must not fall through to the button underneath.
TEST_F(EventPumpTest, TheTopmostUsableControlTakesTheTap) {
  const struct {
    const char* what;
    bool coverBlocks;  // a panel on top catches taps
    bool topInteractable;
    int expectLow;
    int expectHigh;
  } cases[] = {
      {"a button over another", false, true, 0, 1},
      {"a disabled button on top takes the tap and does nothing", false, false, 0, 0},
      {"a blocking panel on top", true, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The handlers of the previous row refer to counters that no longer exist, so each row starts
    // from a reset engine and a new canvas.
    engine::Engine::Reset();
    auto& canvas = Canvas();
    int low = 0;
    int high = 0;
    MakeButton(canvas, "Low", 300, 800, low);
    // Made after Low, and so drawn and hit above it.
    auto& top = MakeButton(canvas, "High", 300, 800, high);
    top.interactable = c.topInteractable;
    if (c.coverBlocks) {
      // Covers the whole 1080 x 1920 canvas and is added last; though half transparent and without
      // a button, it still stops the tap.
      Box(canvas, "Cover", 0, 0, 1080, 1920, engine::Color::FromBytes(0, 0, 0, 120));
    }
    Click(At(500, 900));
    EXPECT_EQ(low, c.expectLow);
    EXPECT_EQ(high, c.expectHigh);
  }
}

TEST_F(EventPumpTest, TheAutoplayersTapNeedsNoWindow) {
  auto& canvas = Canvas();
  int clicks = 0;
  MakeButton(canvas, "Play", 300, 800, clicks);
  // Tap is static and takes reference points directly, without At. It returns whether a control
  // was hit: nothing lies at (50, 50).
  EXPECT_TRUE(EventPump::Tap({500, 900}));
  EXPECT_FALSE(EventPump::Tap({50, 50}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventPumpTest, TypedTextInBothAlphabetsGoesIntoTheFocusedField) {
  auto& canvas = Canvas();
  auto& field = Node(canvas, "NameOfWinnerField", 100, 400, 880, 140).AddComponent<engine::InputField>();
  field.characterLimit = 20;
  std::string ended;
  field.onEndEdit += [&ended](const std::string& text) { ended = text; };

  pump->TypeText("x");
  EXPECT_EQ(field.text, "") << "nothing typed before the field has the focus";
  Click(At(500, 470));
  EXPECT_TRUE(field.isFocused());
  // Text input follows the focus only when this is called, so it is called again after the edit
  // ends.
  pump->SyncTextInput();
  EXPECT_TRUE(pump->textInputOn());

  // The text arrives in pieces, one of them ending in a space, and must be joined in order.
  pump->TypeText("Ив");
  pump->TypeText("ан ");
  pump->TypeText("Ivan");
  EXPECT_EQ(field.text, "Иван Ivan");
  // Five presses take away the four Latin letters and the space, one byte each in UTF-8.
  pump->KeyDown(kScancodeBackspace);
  pump->KeyDown(kScancodeBackspace);
  pump->KeyDown(kScancodeBackspace);
  pump->KeyDown(kScancodeBackspace);
  pump->KeyDown(kScancodeBackspace);
  EXPECT_EQ(field.text, "Иван") << "a Russian letter is erased whole";
  // The sixth press erases a Cyrillic letter, which is two bytes in UTF-8; removing one byte would
  // leave a broken character.
  pump->KeyDown(kScancodeBackspace);
  EXPECT_EQ(field.text, "Ива");

  // Return drops the focus and hands the finished text to onEndEdit.
  pump->KeyDown(kScancodeReturn);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, "Ива");
  pump->SyncTextInput();
  EXPECT_FALSE(pump->textInputOn());
}

TEST_F(EventPumpTest, TappingElsewhereEndsTheEdit) {
  auto& canvas = Canvas();
  auto& field = Node(canvas, "Town", 100, 400, 880, 140).AddComponent<engine::InputField>();
  int ends = 0;
  field.onEndEdit += [&ends](const std::string&) { ++ends; };
  Click(At(500, 470));
  pump->TypeText("Казань");
  // Lands below the field, on empty canvas: losing the focus has to end the edit once and keep the
  // text.
  Click(At(500, 1500));
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(field.text, "Казань");
}

TEST_F(EventPumpTest, TheGamesKeysReachTheEngineButNotWhileTyping) {
  for (const auto& [scancode, key] : {std::pair{kScancodeP, Key::P}, std::pair{kScancodeK, Key::K},
                                      std::pair{kScancodeU, Key::U}, std::pair{kScancodeT, Key::T}}) {
    EXPECT_EQ(EventPump::KeyOf(scancode), key);
    pump->KeyDown(scancode);
    // A key event becomes visible to GetKey and GetKeyDown with the next frame, so each press and
    // release is followed by a tick.
    Tick();
    EXPECT_TRUE(engine::Input::GetKeyDown(key));
    EXPECT_TRUE(engine::Input::GetKey(key));
    pump->KeyUp(scancode);
    Tick();
    EXPECT_FALSE(engine::Input::GetKey(key));
  }

  auto& canvas = Canvas();
  auto& field = Node(canvas, "Name", 100, 400, 880, 140).AddComponent<engine::InputField>();
  // The focus is set directly, so this part does not depend on taps working.
  engine::UI::Focus(&field);
  pump->KeyDown(kScancodeP);
  Tick();
  EXPECT_FALSE(engine::Input::GetKeyDown(Key::P)) << "a P typed into a name does not play the video";
}

TEST_F(EventPumpTest, TheRightButtonAndTheMouseAxesReachTheEngine) {
  pump->MouseButton(1, true, {100, 100});
  // Window y grows downwards and the engine's axis upwards, so a motion of -20 must read as +20
  // steps of the axis scale.
  pump->MouseMotion({130, 80}, {30, -20});
  Tick();
  EXPECT_TRUE(engine::Input::GetMouseButton(1));
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Mouse X"), 30 * engine::Input::kMouseAxisScale);
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Mouse Y"), 20 * engine::Input::kMouseAxisScale) << "y up";
  pump->MouseButton(1, false, {130, 80});
  // No motion came in since the last frame, so the axis must fall back to 0 and not keep its 30.
  Tick();
  EXPECT_FALSE(engine::Input::GetMouseButton(1));
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Mouse X"), 0.0f);
}

TEST_F(EventPumpTest, TheCanvasFitsAnyWindowCentredAndTapsFollowIt) {
  // The smaller ratio to 1080 x 1920 sets the scale and the spare room is halved. For 1000 x 960
  // the scale is 960 / 1920 = 0.5, the canvas is 540 wide and x is (1000 - 540) / 2 = 230; for 540
  // x 1200, y is (1200 - 960) / 2 = 120.
  const struct {
    int w, h;
    float scale, x, y;
  } cases[] = {
      {540, 960, 0.5f, 0, 0}, {1080, 1920, 1.0f, 0, 0}, {1000, 960, 0.5f, 230, 0}, {540, 1200, 0.5f, 0, 120}};
  for (const auto& c : cases) {
    const auto v = engine::sdl::Viewport::Fit(c.w, c.h);
    EXPECT_FLOAT_EQ(v.scale, c.scale);
    EXPECT_FLOAT_EQ(v.x, c.x);
    EXPECT_FLOAT_EQ(v.y, c.y);
    // Sends the canvas middle to pixels and back: in the 1000 x 960 window it lands on (500, 480),
    // the window's own middle.
    const Vector2 back = v.ToReference(v.ToPixels({540, 960}));
    EXPECT_NEAR(back.x, 540, 1e-3);
    EXPECT_NEAR(back.y, 960, 1e-3);
  }
}

}  // namespace
}  // namespace apptest
