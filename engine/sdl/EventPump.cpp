/*
 * Drains SDL's event queue and passes the events on to the engine's input, the interface or the
 * application. Poll hands them to Handle, which picks a method by event type, and then matches
 * text input to the focus the events left behind. Two things carry over between events: pressed_,
 * the control found under the last press, and the focused field, which takes over key presses
 * while there is one. Mouse positions reach Input in window pixels, but controls are looked up in
 * reference units through ToReference.
 */
#include "engine/sdl/EventPump.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Selectable.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/UiRenderer.h"

namespace engine::sdl {
namespace {

// The order here is left, right, middle, unlike SDL's left, middle, right. Other buttons give -1,
// for which MouseButton feeds the position alone.
int MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Drops the last UTF-8 character.
void EraseLastCharacter(std::string& text) {
  // Continuation bytes have the form 10xxxxxx, so bytes are dropped until a leading one goes: for
  // "é", A9 and then C3. A letter followed by a separate combining accent loses only the accent.
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((byte & 0xC0) != 0x80) {
      break;
    }
  }
}

void EndEditing(InputField* field) {
  if (field != nullptr) {
    UI::Focus(nullptr);
    field->EndEdit();
  }
}

}  // namespace

EventPump::EventPump(Display& display) : display_(display) {
  SDL_StopTextInput();  // on only while a field has the focus
}

EventPump::~EventPump() {
  if (textInputOn_) {
    SDL_StopTextInput();
  }
}

// The two ranges count on Key having A to Z and Alpha1 to Alpha9 in unbroken order. SDL places 0
// after 9, so it needs a case of its own.
Key EventPump::KeyOf(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (scancode - SDL_SCANCODE_1));
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return Key::Alpha0;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    default:
      return Key::None;
  }
}

Vector2 EventPump::ToReference(Vector2 windowPixels) const {
  return display_.viewport().ToReference(display_.WindowToOutput(windowPixels));
}

void EventPump::Poll() {
  const std::uint32_t now = SDL_GetTicks();
  polling_ = true;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    Handle(event);
  }
  polling_ = false;
  // Stored only after the loop, since MadeAt needs the previous poll's time while events are
  // handled. Zero is kept to mean no poll yet, so a real 0 becomes 1.
  lastPollTicks_ = now == 0 ? 1 : now;
  SyncTextInput();
}

std::optional<double> EventPump::MadeAt(std::uint32_t eventTicks) const {
  if (!polling_ || lastPollTicks_ == 0) return std::nullopt;
  // An event older than the last poll (queued before it) counts at the last frame's time;
  // the wait is capped as the engine caps a frame.
  const double waited = eventTicks > lastPollTicks_ ? (eventTicks - lastPollTicks_) / 1000.0 : 0.0;
  // With the last poll at 1000 ms, an event at 1016 and clockRate_ 2, this gives 0.032 seconds if
  // that is under the cap. The time scale is applied afterwards, so a scale of 0 leaves the event
  // at the current time.
  const double ahead = std::min(waited * clockRate_, static_cast<double>(Time::maximumDeltaTime()));
  return Time::timeAsDouble() + ahead * Time::timeScale();
}

void EventPump::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      Application::Quit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED) {
        display_.Refresh();
      } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        Application::NotifyPause(true);
      } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
        Application::NotifyPause(false);
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closeRequested_ = true;
        Application::Quit();
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      Application::NotifyPause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Application::NotifyPause(false);
      break;
    case SDL_MOUSEMOTION:
      MouseMotion({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)},
                  {static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      std::optional<Input::EventTime> made;
      if (const auto madeAt = MadeAt(event.button.timestamp)) made.emplace(*madeAt);
      MouseButton(MouseButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN,
                  {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      break;
    }
    case SDL_KEYDOWN:
      KeyDown(event.key.keysym.scancode, event.key.repeat != 0, (event.key.keysym.mod & KMOD_CTRL) != 0);
      break;
    case SDL_KEYUP:
      KeyUp(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      TypeText(event.text.text);
      break;
    default:
      break;
  }
}

void EventPump::MouseMotion(Vector2 windowPixels, Vector2 delta) {
  Input::FeedMouseMotion(delta.x, delta.y);
  Input::FeedMousePosition(windowPixels.x, windowPixels.y);
}

// The position goes in first, so it is already up to date when the button arrives. Only the left
// button drives the interface.
void EventPump::MouseButton(int index, bool down, Vector2 windowPixels) {
  Input::FeedMousePosition(windowPixels.x, windowPixels.y);
  if (index >= 0) {
    Input::FeedMouseButton(index, down);
  }
  if (index == 0) {
    down ? PointerDown(windowPixels) : PointerUp(windowPixels);
  }
}

void EventPump::KeyUp(int scancode) {
  if (const Key key = KeyOf(scancode); key != Key::None) {
    Input::FeedKey(key, false);  // a release always reaches the game, so no key stays held
  }
}

// A press on anything but the field being edited, empty space included, ends the edit at once,
// without waiting for the release.
void EventPump::PointerDown(Vector2 windowPixels) {
  const Vector2 at = ToReference(windowPixels);
  pressed_ = UiRenderer::ControlAt(at);
  if (InputField* field = UI::focused(); field != nullptr && pressed_ != field) {
    Engine::Busy busy;
    EndEditing(field);
  }
}

void EventPump::PointerUp(Vector2 windowPixels) {
  const Vector2 at = ToReference(windowPixels);
  Selectable* was = pressed_;
  // Cleared before the tap runs, so code set off by the tap no longer sees a held control.
  pressed_ = nullptr;
  if (was != nullptr && UiRenderer::ControlAt(at) == was) {
    UI::TapAt(at.x, at.y);
  }
}

// Ending an edit by tapping empty space still returns false, as no control was used. pressed_ is
// not touched, so no pressed look appears.
bool EventPump::Tap(Vector2 reference) {
  Selectable* target = UiRenderer::ControlAt(reference);
  if (InputField* field = UI::focused(); field != nullptr && target != field) {
    Engine::Busy busy;
    EndEditing(field);
  }
  return target != nullptr && UI::TapAt(reference.x, reference.y);
}

void EventPump::KeyDown(int scancode, bool repeat, bool ctrl) {
  InputField* field = UI::focused();
  if (field == nullptr) {
    // Repeats of a held key are dropped, so the game gets one press until the release.
    if (const Key key = KeyOf(scancode); key != Key::None && !repeat) {
      Input::FeedKey(key, true);
    }
    return;
  }
  // Keys edit the focused field; the game's keys wait until it lets go.
  Engine::Busy busy;
  switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: {
      std::string text = field->text;
      EraseLastCharacter(text);
      // Type is given the field's whole new text, not just the change.
      field->Type(text);
      break;
    }
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_TAB:
      EndEditing(field);
      break;
    case SDL_SCANCODE_V:
      if (ctrl) {
        if (char* clip = SDL_GetClipboardText(); clip != nullptr) {
          std::string pasted = clip;
          SDL_free(clip);
          // Line breaks and tabs become spaces one for one, so a pasted carriage return and line
          // feed leave two spaces.
          for (char& ch : pasted) {
            if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
          }
          field->Type(field->text + pasted);
        }
      }
      break;
    default:
      break;
  }
}

void EventPump::TypeText(const char* utf8) {
  InputField* field = UI::focused();
  if (field == nullptr || utf8 == nullptr || *utf8 == '\0' || !field->IsInteractable()) {
    return;
  }
  Engine::Busy busy;
  field->Type(field->text + utf8);
}

void EventPump::SyncTextInput() {
  const bool want = UI::focused() != nullptr;
  // SDL is called only when the answer changes, so Poll can run this each time without restarting
  // text input.
  if (want != textInputOn_) {
    textInputOn_ = want;
    want ? SDL_StartTextInput() : SDL_StopTextInput();
  }
}

}  // namespace engine::sdl
