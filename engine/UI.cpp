/*
 * Finds the control that a tap or typed text should reach and passes the input on to it. Each
 * request rebuilds the draw order from the active and persistent scenes, then searches it
 * backwards so that what is drawn last is tried first. Searches by name fall back to
 * GameObject::Find, while searches by point stop at the first element that catches taps. Keyboard
 * focus is a single shared pointer that does not own its field.
 */
#include "engine/UI.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"

namespace engine {
namespace {

InputField*& Focused() {
  static InputField* field = nullptr;
  return field;
}

// Stops at the outermost enabled canvas of each branch. A disabled canvas is passed over, but its
// children are still searched; an inactive object hides its whole subtree.
void CollectCanvases(GameObject& object, std::vector<Canvas*>& out) {
  if (!object.activeSelf() || object.isDestroyed()) {
    return;
  }
  if (auto* canvas = object.GetComponent<Canvas>(); canvas != nullptr && canvas->enabled()) {
    out.push_back(canvas);
    return;  // nested canvases draw with their parent
  }
  for (const auto& child : object.children()) {
    CollectCanvases(*child, out);
  }
}

// Adds a parent before its children, so children are drawn over it and a backwards search meets
// them first.
void Walk(GameObject& object, std::vector<GameObject*>& out) {
  if (!object.activeSelf() || object.isDestroyed()) {
    return;
  }
  out.push_back(&object);
  for (const auto& child : object.children()) {
    Walk(*child, out);
  }
}

// The nearest enabled group that refuses raycasts or ignores its parents decides; with neither on
// the way to the root, taps are blocked.
bool BlocksRaycasts(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    for (const auto& component : o->components()) {
      const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
      if (group == nullptr || !group->enabled()) {
        continue;
      }
      if (!group->blocksRaycasts) {
        return false;
      }
      if (group->ignoreParentGroups) {
        return true;
      }
    }
  }
  return true;
}

bool ClickThrough(Selectable& control) {
  if (!control.IsInteractable()) {
    return false;
  }
  control.Click();
  return true;
}

// Shared by the tap and typing functions, so a handler that taps again refills it. Callers
// therefore must not go on iterating after a click.
std::vector<GameObject*>& Scratch() {
  static std::vector<GameObject*> list;  // reused: a tap allocates nothing once warm
  return list;
}

}  // namespace

bool UI::CatchesTaps(const GameObject& object) {
  bool catches = false;
  for (const auto& c : object.components()) {
    if (!c->enabled()) {
      continue;
    }
    if (const auto* graphic = dynamic_cast<const Graphic*>(c.get());
        graphic != nullptr && graphic->raycastTarget) {
      catches = true;
    }
    if (dynamic_cast<const Selectable*>(c.get()) != nullptr) {
      catches = true;
    }
  }
  return catches && BlocksRaycasts(object);
}

void UI::DrawOrder(std::vector<GameObject*>& out) {
  out.clear();
  static std::vector<Canvas*> canvases;  // reused: the window asks every frame
  canvases.clear();
  // The active scene comes first, so at equal sortingOrder the canvases of the persistent scene
  // are drawn on top.
  for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()}) {
    for (const auto& root : scene->roots()) {
      CollectCanvases(*root, canvases);
    }
  }
  // A stable insertion sort: a handful of canvases, and no buffer to allocate.
  for (std::size_t i = 1; i < canvases.size(); ++i) {
    Canvas* const canvas = canvases[i];
    std::size_t j = i;
    // The strict comparison keeps equal canvases in the order they were found: for orders 2, 0, 2
    // only the 0 moves, to the front.
    for (; j > 0 && canvases[j - 1]->sortingOrder > canvas->sortingOrder; --j) {
      canvases[j] = canvases[j - 1];
    }
    canvases[j] = canvas;
  }
  for (Canvas* canvas : canvases) {
    if (canvas->gameObject().activeInHierarchy()) {
      Walk(canvas->gameObject(), out);
    }
  }
}

bool UI::Tap(std::string_view objectName) {
  Engine::Busy busy;
  auto& order = Scratch();
  DrawOrder(order);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if ((*it)->name == objectName) {
      // An unusable control does not end the search, so a usable one of the same name further down
      // can still be clicked.
      if (auto* control = (*it)->GetComponent<Selectable>(); control != nullptr && ClickThrough(*control)) {
        return true;
      }
    }
  }
  // A control outside any canvas (a test's bare object) can still be tapped by name.
  GameObject* bare = GameObject::Find(objectName);
  // An object already in the list was tried and refused above, so only one outside it gets this
  // second chance.
  if (bare != nullptr && std::find(order.begin(), order.end(), bare) == order.end()) {
    if (auto* control = bare->GetComponent<Selectable>()) {
      return ClickThrough(*control);
    }
  }
  return false;
}

Selectable* UI::ControlAt(Vector2 point) {
  auto& order = Scratch();
  DrawOrder(order);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject& object = **it;
    const auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr || !CatchesTaps(object) || !rect->rect().Contains(point)) {
      continue;
    }
    // The topmost catcher takes the tap; the nearest control at or above it acts.
    for (GameObject* o = &object; o != nullptr; o = o->parent()) {
      // The control is returned even if it is unusable. TapAt then clicks nothing, and the tap
      // does not fall through to elements underneath.
      if (auto* control = o->GetComponent<Selectable>()) {
        return control;
      }
    }
    return nullptr;
  }
  return nullptr;
}

bool UI::TapAt(float x, float y) {
  Engine::Busy busy;
  Selectable* control = ControlAt(Vector2{x, y});
  return control != nullptr && ClickThrough(*control);
}

bool UI::TypeInto(std::string_view objectName, const std::string& text) {
  Engine::Busy busy;
  auto& order = Scratch();
  DrawOrder(order);
  InputField* field = nullptr;
  // Unlike Tap, this settles on the topmost InputField of that name; if it is unusable, no other
  // is tried.
  for (auto it = order.rbegin(); it != order.rend() && field == nullptr; ++it) {
    if ((*it)->name == objectName) {
      field = (*it)->GetComponent<InputField>();
    }
  }
  if (field == nullptr) {
    if (GameObject* bare = GameObject::Find(objectName)) {
      field = bare->GetComponent<InputField>();
    }
  }
  if (field == nullptr || !field->IsInteractable()) {
    return false;
  }
  // Focus is set first, so code run by the typing can already find the field through focused().
  Focus(field);
  field->Type(text);
  field->EndEdit();
  return true;
}

// Hides an inactive or destroyed field without clearing the pointer, so a field that is enabled
// again is focused again. The check reads the field itself, so Forget must run before its memory
// is released.
InputField* UI::focused() {
  InputField* field = Focused();
  return (field != nullptr && !field->isDestroyed() && field->isActiveAndEnabled()) ? field : nullptr;
}

void UI::Focus(InputField* field) { Focused() = field; }

// Compares first, so a field going away cannot take the focus from another one.
void UI::Forget(const InputField* field) {
  if (Focused() == field) {
    Focused() = nullptr;
  }
}

void UI::Reset() { Focused() = nullptr; }

}  // namespace engine
