/*
 * Gathers input events as they arrive and turns them into one steady state per frame. The Feed
 * functions write the pending side, BeginFrame latches it, and the key, button and axis queries
 * read only the latched side, so they give the same answers throughout a frame. The mouse position
 * is the exception: it is visible as soon as it is fed. The event time stamp is separate and is
 * not touched by BeginFrame.
 */
#include "engine/Input.h"

#include "engine/Time.h"

namespace engine {

std::array<Input::Button, Input::kKeys> Input::keys_{};
std::array<Input::Button, Input::kMouseButtons> Input::mouse_{};
Vector2 Input::pendingMotion_{};
Vector2 Input::motion_{};
Vector2 Input::mousePosition_{};
bool Input::stamped_ = false;
double Input::stamp_ = 0;

double Input::eventTime() { return stamped_ ? stamp_ : Time::timeAsDouble(); }

// The outer stamp is saved before the body overwrites it. Since each destructor restores what it
// saved, stamps must end in the reverse order of their creation, as nested scopes do.
Input::EventTime::EventTime(double gameTime) : hadStamp_(stamped_), previous_(stamp_) {
  stamped_ = true;
  stamp_ = gameTime;
}

Input::EventTime::~EventTime() {
  stamped_ = hadStamp_;
  stamp_ = previous_;
}

Input::Button* Input::KeyButton(Key key) {
  const auto index = static_cast<std::size_t>(key);
  // Key::None and values out of range give nullptr, which queries answer with false and feeds
  // ignore.
  return (key == Key::None || index >= kKeys) ? nullptr : &keys_[index];
}

Input::Button* Input::MouseButton(int button) {
  return (button < 0 || button >= kMouseButtons) ? nullptr : &mouse_[static_cast<std::size_t>(button)];
}

void Input::Feed(Button& b, bool down) {
  // Only a change of held counts, so a repeated down event for a held key is no second press.
  if (down && !b.held) {
    b.pressed = true;
  } else if (!down && b.held) {
    b.released = true;
  }
  b.held = down;
}

// For a key fed down and up between two frames, down, up and now are all true in the next frame
// and all false in the one after.
void Input::Latch(Button& b) {
  b.down = b.pressed;
  b.up = b.released;
  // A tap shorter than a frame still counts as held in the frame it went down.
  b.now = b.held || b.pressed;
  b.pressed = false;
  b.released = false;
}

bool Input::GetKey(Key key) {
  const Button* b = KeyButton(key);
  return b != nullptr && b->now;
}

bool Input::GetKeyDown(Key key) {
  const Button* b = KeyButton(key);
  return b != nullptr && b->down;
}

bool Input::GetKeyUp(Key key) {
  const Button* b = KeyButton(key);
  return b != nullptr && b->up;
}

bool Input::anyKeyDown() {
  for (const auto& b : keys_) {
    if (b.down) return true;
  }
  for (const auto& b : mouse_) {
    if (b.down) return true;
  }
  return false;
}

bool Input::GetMouseButton(int button) {
  const Button* b = MouseButton(button);
  return b != nullptr && b->now;
}

bool Input::GetMouseButtonDown(int button) {
  const Button* b = MouseButton(button);
  return b != nullptr && b->down;
}

bool Input::GetMouseButtonUp(int button) {
  const Button* b = MouseButton(button);
  return b != nullptr && b->up;
}

float Input::GetAxis(std::string_view axis) {
  auto pair = [](Key minus1, Key minus2, Key plus1, Key plus2) {
    const float plus = (GetKey(plus1) || GetKey(plus2)) ? 1.0f : 0.0f;
    const float minus = (GetKey(minus1) || GetKey(minus2)) ? 1.0f : 0.0f;
    // Opposite keys cancel out (1 - 1 = 0), and two keys for the same direction still give 1.
    return plus - minus;
  };
  if (axis == "Mouse X") return motion_.x * kMouseAxisScale;
  // The fed y grows downward, so the sign is turned: 20 pixels up arrive as -20 and read as 2.
  if (axis == "Mouse Y") return -motion_.y * kMouseAxisScale;
  if (axis == "Horizontal") return pair(Key::LeftArrow, Key::A, Key::RightArrow, Key::D);
  if (axis == "Vertical") return pair(Key::DownArrow, Key::S, Key::UpArrow, Key::W);
  return 0.0f;
}

void Input::FeedKey(Key key, bool down) {
  if (Button* b = KeyButton(key)) Feed(*b, down);
}

void Input::FeedMouseButton(int button, bool down) {
  if (Button* b = MouseButton(button)) Feed(*b, down);
}

void Input::FeedMouseMotion(float dx, float dy) { pendingMotion_ += Vector2(dx, dy); }

void Input::FeedMousePosition(float x, float y) { mousePosition_ = {x, y}; }

void Input::BeginFrame() {
  for (auto& b : keys_) Latch(b);
  for (auto& b : mouse_) Latch(b);
  motion_ = pendingMotion_;
  // Motion adds up between frames; without this reset a still mouse would keep reporting its old
  // movement.
  pendingMotion_ = {};
}

void Input::Reset() {
  keys_ = {};
  mouse_ = {};
  pendingMotion_ = {};
  motion_ = {};
  mousePosition_ = {};
  stamped_ = false;
  stamp_ = 0;
}

}  // namespace engine
