#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Vector2.h"

namespace engine {

class GameObject;
class InputField;
class Selectable;

// Tap routing for the interface.
class UI {
 public:
  // Taps the topmost control of that name that is usable (active, enabled,
  // interactable, and interactable in its whole chain of canvas groups).
  // Returns whether something was clicked.
  static bool Tap(std::string_view objectName);
  // Taps at a point in canvas reference units (x right, y down; the window
  // converts pixels). The topmost element there that catches taps takes it: if
  // it (or a parent) is a usable control, that control is clicked.
  static bool TapAt(float x, float y);
  // The control a tap at that point would reach (usable or not), or nullptr.
  static Selectable* ControlAt(Vector2 point);
  // Whether the object takes taps: a raycast-target graphic or a control, not
  // under a canvas group that lets taps through.
  static bool CatchesTaps(const GameObject& object);
  // Types into the named input field (if usable) and ends the edit, as a
  // player would. Returns whether it was typed into.
  static bool TypeInto(std::string_view objectName, const std::string& text);

  static InputField* focused();
  static void Focus(InputField* field);
  static void Forget(const InputField* field);  // a field going away drops the focus

  // Every object under an active canvas, in draw order (bottom first):
  // canvases by sortingOrder, then depth first with later siblings on top.
  // The renderer draws this list; taps search it from the top. Allocates
  // nothing once `out` and the canvas list have grown.
  static void DrawOrder(std::vector<GameObject*>& out);

  static void Reset();
};

}  // namespace engine
