#pragma once
// Turns the window's events into the engine's input: keys (by their place on the
// keyboard, so P is P in any layout), mouse buttons, motion and position; taps and
// clicks on the interface through the engine's tap routing (a press and a release on
// the same control); typed text into the focused input field; resizing; closing.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Input.h"
#include "engine/Vector2.h"

union SDL_Event;

namespace engine {
class GameObject;
class InputField;
class Selectable;
}  // namespace engine

namespace engine::sdl {

class Display;

class EventPump {
 public:
  explicit EventPump(Display& display);
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  // Handles every waiting event; call once a frame, before the engine's tick. A button
  // event carries the game time it was made at (Input::eventTime): the last frame's time
  // plus the wall time since the last poll, so a tap counts when it was made, not when
  // the next frame reads it.
  void Poll();
  // Game seconds a wall second (the game's --speed); 1 by default.
  void SetClockRate(double gameSecondsPerSecond) { clockRate_ = gameSecondsPerSecond; }
  // Handles one event (tests feed their own).
  void Handle(const SDL_Event& event);
  // The window was closed.
  bool closeRequested() const { return closeRequested_; }

  // The control under a held finger or button, for the pressed look.
  const Selectable* pressed() const { return pressed_; }

  // A tap at a point of the reference canvas, as a finger makes it: press, then
  // release on the same spot (an edit in progress ends first). Returns whether a
  // control was used. Needs no window: the autoplayer taps this way too.
  static bool Tap(Vector2 reference);

  // The engine key of a scancode (the USB usage number of the key's place, as SDL
  // gives it); Key::None for keys the game does not know.
  static Key KeyOf(int scancode);

  // What the window's events do (Handle calls these; tests call them directly).
  void PointerDown(Vector2 windowPixels);
  void PointerUp(Vector2 windowPixels);
  void MouseButton(int index, bool down, Vector2 windowPixels);
  void MouseMotion(Vector2 windowPixels, Vector2 delta);
  void KeyDown(int scancode, bool repeat = false, bool ctrl = false);
  void KeyUp(int scancode);
  void TypeText(const char* utf8);
  // Text input on while a field has the focus (an on-screen keyboard on a phone).
  void SyncTextInput();
  bool textInputOn() const { return textInputOn_; }

 private:
  Vector2 ToReference(Vector2 windowPixels) const;

  // The game time a button event of this poll was made at; nullopt outside Poll or before
  // the first poll (no wall time to count from).
  std::optional<double> MadeAt(std::uint32_t eventTicks) const;

  Display& display_;
  Selectable* pressed_ = nullptr;
  bool polling_ = false;
  std::uint32_t lastPollTicks_ = 0;
  double clockRate_ = 1.0;
  bool closeRequested_ = false;
  bool textInputOn_ = false;
};

}  // namespace engine::sdl
