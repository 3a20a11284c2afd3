#pragma once
#include <array>
#include <string_view>

#include "engine/Vector2.h"

namespace engine {

// clang-format off
enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Escape, Space, Return, Backspace, Tab, LeftShift, RightShift,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Count
};
// clang-format on

// Keyboard and mouse as the game reads them. The window layer (or a test)
// feeds events at any time between frames; Engine::Tick turns them into this
// frame's state, so "down" means "went down since the last frame".
// Mouse buttons: 0 left, 1 right, 2 middle.
class Input {
 public:
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool anyKeyDown();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // "Mouse X" / "Mouse Y": this frame's mouse motion (pixels x 0.1, y up);
  // "Horizontal" / "Vertical": -1, 0 or 1 from the arrow keys and A/D, W/S.
  static float GetAxis(std::string_view axis);
  static Vector2 mousePosition() { return mousePosition_; }

  static void FeedKey(Key key, bool down);
  static void FeedMouseButton(int button, bool down);
  static void FeedMouseMotion(float dx, float dy);  // window pixels, y down
  static void FeedMousePosition(float x, float y);

  // The game time the tap or key being handled was made at. The game reads
  // taps between frames, but its clocks run in fixed steps, so a tap handled
  // after a long frame may have been made several steps ago (or, in the
  // window, part of a step ahead). Without a stamp it is the current time.
  static double eventTime();
  // Stamps the taps and keys handled while it lives with the time they were
  // made at (nested stamps restore the outer one).
  class EventTime {
   public:
    explicit EventTime(double gameTime);
    ~EventTime();
    EventTime(const EventTime&) = delete;
    EventTime& operator=(const EventTime&) = delete;

   private:
    bool hadStamp_;
    double previous_;
  };

  static constexpr float kMouseAxisScale = 0.1f;
  static constexpr int kMouseButtons = 3;

  // Engine internals.
  static void BeginFrame();
  static void Reset();

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  struct Button {
    bool held = false;      // as of the last feed
    bool pressed = false;   // went down since the last frame
    bool released = false;  // went up since the last frame
    bool now = false;       // this frame's state
    bool down = false;
    bool up = false;
  };
  static Button* KeyButton(Key key);
  static Button* MouseButton(int button);
  static void Feed(Button& b, bool down);
  static void Latch(Button& b);

  static std::array<Button, kKeys> keys_;
  static std::array<Button, kMouseButtons> mouse_;
  static Vector2 pendingMotion_;
  static Vector2 motion_;
  static Vector2 mousePosition_;
  static bool stamped_;
  static double stamp_;
};

}  // namespace engine
