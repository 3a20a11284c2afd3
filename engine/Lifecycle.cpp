/*
 * Decides when the hooks of components run, from attachment to destruction. Attached components
 * enter one shared list, which the frame phases walk in creation order; flags on each component
 * make Awake come before OnEnable and OnEnable before Start. Destroying takes two steps:
 * MarkDestroyed only flags and queues, and ProcessDestroyed later runs the closing hooks and frees
 * the memory. While a batch is open, new components are held back, so a whole group can exist
 * before its first Awake.
 */
#include "engine/Lifecycle.h"

#include <algorithm>
#include <memory>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Flows.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace engine {
namespace {

struct LifecycleState {
  std::vector<Component*> components;  // every live component, in creation order
  std::vector<GameObject*> doomedObjects;
  std::vector<Component*> doomedComponents;
  // A stack, since batches can nest; the innermost one collects the new components.
  std::vector<std::vector<Component*>> batches;
};

LifecycleState& SharedLifecycle() {
  static LifecycleState state;
  return state;
}

}  // namespace

void Lifecycle::Awaken(Component& c) {
  if (c.awakened_ || c.inBatch_ || c.destroyed_) {
    return;
  }
  // Set before the hook, so a call that leads back here from inside Awake does not run it twice.
  c.awakened_ = true;
  c.Awake();
}

void Lifecycle::Attached(Component& c) {
  Engine::Busy busy;
  auto& s = SharedLifecycle();
  s.components.push_back(&c);
  c.registered_ = true;
  if (!s.batches.empty()) {
    c.inBatch_ = true;
    s.batches.back().push_back(&c);
    return;
  }
  // Outside a batch, Awake and OnEnable run within this call. On an inactive object they wait
  // until HierarchyActiveChanged reaches the component.
  if (c.gameObject().activeInHierarchy()) {
    Awaken(c);
    EnabledChanged(c);
  }
}

// Compares the state wanted now with the one last reported, so OnEnable and OnDisable alternate
// and a call without a real change does nothing. The new state is stored before the hook runs, so
// that a nested change is measured against it.
void Lifecycle::EnabledChanged(Component& c) {
  const bool want = c.awakened_ && !c.destroyed_ && c.enabled_ && c.gameObject().activeInHierarchy();
  if (want == c.enabledState_) {
    return;
  }
  c.enabledState_ = want;
  if (want) {
    c.OnEnable();
  } else {
    c.OnDisable();
  }
}

void Lifecycle::HierarchyActiveChanged(GameObject& object, bool nowActive) {
  // Hooks may add components or children: index, do not iterate.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (nowActive) {
      Awaken(c);
    } else {
      // Routines stop even for a component that was not enabled, for which EnabledChanged below
      // does nothing.
      Routines::StopAll(c);
    }
    EnabledChanged(c);
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    GameObject& child = *object.children_[i];
    // A child that is switched off itself was inactive before and stays so, hence nothing changes
    // in its branch.
    if (child.activeSelf_) {
      HierarchyActiveChanged(child, nowActive);
    }
  }
}

void Lifecycle::MarkDestroyed(GameObject& object) {
  if (object.destroyed_) {
    return;
  }
  // Only this object is flagged now; its children and components get their flags in CollectTree.
  object.destroyed_ = true;
  SharedLifecycle().doomedObjects.push_back(&object);
}

void Lifecycle::MarkDestroyed(Component& component) {
  if (component.destroyed_) {
    return;
  }
  component.destroyed_ = true;
  SharedLifecycle().doomedComponents.push_back(&component);
}

void Lifecycle::StartPhase() {
  auto& s = SharedLifecycle();
  // Components created by a Start get theirs in the same pass.
  for (std::size_t i = 0; i < s.components.size(); ++i) {
    Component* c = s.components[i];
    // A component that is disabled now is passed over and gets its Start in a later pass that
    // finds it enabled.
    if (!c->started_ && c->enabledState_ && !c->destroyed_ && !c->gameObject().destroyed_) {
      c->started_ = true;
      c->Start();
    }
  }
}

void Lifecycle::FixedUpdatePhase() {
  auto& s = SharedLifecycle();
  // Hooks may add components, which can move the vector's storage, so the walk uses indexes and a
  // fixed count. The list must not shrink meanwhile, which is why destroying through MarkDestroyed
  // only marks.
  const std::size_t count = s.components.size();  // new ones wait for their Start
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = s.components[i];
    if (c->started_ && c->enabledState_ && !c->destroyed_ && !c->gameObject().destroyed_) {
      c->FixedUpdate();
    }
  }
}

void Lifecycle::UpdatePhase(float deltaTime) {
  auto& s = SharedLifecycle();
  const std::size_t count = s.components.size();  // new ones wait for the next frame
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = s.components[i];
    if (c->started_ && c->enabledState_ && !c->destroyed_ && !c->gameObject().destroyed_) {
      c->Update(deltaTime);
    }
  }
}

void Lifecycle::ApplicationPause(bool paused) {
  auto& s = SharedLifecycle();
  const std::size_t count = s.components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = s.components[i];
    // This asks for awakened_ and not enabledState_, so disabled components on active objects hear
    // of the pause too, even before their Start.
    if (c->awakened_ && !c->destroyed_ && c->gameObject().activeInHierarchy()) {
      c->OnApplicationPause(paused);
    }
  }
}

// Lists parents before their children and flags the whole tree before any closing hook runs, so a
// hook can tell that its neighbours in the tree are going as well.
void Lifecycle::CollectTree(GameObject& object, std::vector<GameObject*>& objects,
                            std::vector<Component*>& out) {
  object.destroyed_ = true;
  objects.push_back(&object);
  for (auto& c : object.components_) {
    c->destroyed_ = true;
    out.push_back(c.get());
  }
  for (auto& child : object.children_) {
    CollectTree(*child, objects, out);
  }
}

void Lifecycle::UnregisterAll(std::vector<Component*> doomed) {
  std::sort(doomed.begin(), doomed.end());
  // The survivors keep their relative order, which the phases rely on for creation order.
  std::erase_if(SharedLifecycle().components,
                [&](Component* c) { return std::binary_search(doomed.begin(), doomed.end(), c); });
  for (Component* c : doomed) {
    c->registered_ = false;
  }
}

// Works in passes over the whole tree: hooks, routines and flows, shared lists, then memory.
// Nothing in the tree is freed before the last step, so its hooks can still reach each other.
void Lifecycle::EndTree(GameObject& root) {
  std::vector<GameObject*> objects;
  std::vector<Component*> doomed;
  CollectTree(root, objects, doomed);
  // OnDisable for what was enabled, then OnDestroy, across the whole tree.
  for (Component* c : doomed) {
    if (c->enabledState_) {
      c->enabledState_ = false;
      c->OnDisable();
    }
  }
  for (Component* c : doomed) {
    // A component that never had its Awake gets no OnDestroy either.
    if (c->awakened_) {
      c->OnDestroy();
    }
  }
  for (Component* c : doomed) {
    Routines::StopAll(*c);
    Flows::DestroyAll(*c);
  }
  Routines::Sweep();
  // Hooks may have asked to destroy parts of this tree again: it goes now.
  auto& s = SharedLifecycle();
  std::sort(objects.begin(), objects.end());
  std::erase_if(s.doomedObjects,
                [&](GameObject* o) { return std::binary_search(objects.begin(), objects.end(), o); });
  std::erase_if(s.doomedComponents, [&](Component* c) {
    return std::binary_search(objects.begin(), objects.end(), &c->gameObject());
  });
  UnregisterAll(doomed);

  // Ownership is first moved out of the parent's or scene's list, and the destructors run only at
  // the reset below, when that list no longer holds the object.
  std::unique_ptr<GameObject> owned;
  if (GameObject* parent = root.parent_) {
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &root; });
    if (it != siblings.end()) {
      owned = std::move(*it);
      siblings.erase(it);
    }
  } else if (Scene* scene = root.scene_) {
    owned = scene->TakeRoot(root);
  }
  owned.reset();
}

// The same order as EndTree, for one component whose object stays.
void Lifecycle::EndComponent(Component& c) {
  if (c.enabledState_) {
    c.enabledState_ = false;
    c.OnDisable();
  }
  if (c.awakened_) {
    c.OnDestroy();
  }
  Routines::StopAll(c);
  Flows::DestroyAll(c);
  Routines::Sweep();
  std::erase(SharedLifecycle().doomedComponents, &c);
  UnregisterAll({&c});
  auto& list = c.gameObject().components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == &c; });
  if (it != list.end()) {
    // The owner outlives the erase and frees the component at the end of this block, when the list
    // no longer holds it.
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
  }
}

void Lifecycle::ProcessDestroyed() {
  auto& s = SharedLifecycle();
  // Closing hooks may destroy more, so this repeats until both queues are empty. Each round works
  // on lists moved out of the queues, because hooks can add to the queues during the walk.
  while (!s.doomedObjects.empty() || !s.doomedComponents.empty()) {
    std::vector<GameObject*> objects = std::move(s.doomedObjects);
    std::vector<Component*> components = std::move(s.doomedComponents);
    s.doomedObjects.clear();
    s.doomedComponents.clear();

    // A component whose object also goes is ended with the object.
    std::erase_if(components, [](Component* c) { return c->gameObject().destroyed_; });
    for (Component* c : components) {
      EndComponent(*c);
    }
    // An object under another doomed object goes with that one.
    std::erase_if(objects, [](GameObject* o) {
      // If a child and its parent are both queued, the child is dropped here and EndTree on the
      // parent ends both; ending the child separately could leave a dangling pointer in this list.
      for (GameObject* p = o->parent_; p != nullptr; p = p->parent_) {
        if (p->destroyed_) {
          return true;
        }
      }
      return false;
    });
    for (GameObject* o : objects) {
      EndTree(*o);
    }
  }
}

void Lifecycle::DestroyNow(GameObject& root) { EndTree(root); }

void Lifecycle::Unregister(Component& component) {
  // EndTree and EndComponent have already cleared this flag for what they ended, which spares a
  // second search.
  if (component.registered_) {
    UnregisterAll({&component});
  }
}

void Lifecycle::BeginBatch() { SharedLifecycle().batches.emplace_back(); }

void Lifecycle::EndBatch() {
  Engine::Busy busy;
  auto& s = SharedLifecycle();
  // The batch is taken off the stack before any hook runs, so components added by those hooks join
  // the outer batch or, without one, awaken at once.
  std::vector<Component*> batch = std::move(s.batches.back());
  s.batches.pop_back();
  for (Component* c : batch) {
    // Cleared for the whole batch first, because Awaken refuses a component still marked. A hook
    // that activates another object of the batch can thus awaken its components early, and the
    // loop below does not repeat their Awake.
    c->inBatch_ = false;
  }
  // Awake and OnEnable in creation order, for the objects that are active.
  for (Component* c : batch) {
    if (!c->destroyed_ && c->gameObject().activeInHierarchy()) {
      Awaken(*c);
      EnabledChanged(*c);
    }
  }
}

std::size_t Lifecycle::ComponentCount() { return SharedLifecycle().components.size(); }

void Lifecycle::Reset() {
  // The list of live components is kept; entries leave it only through UnregisterAll.
  auto& s = SharedLifecycle();
  s.doomedObjects.clear();
  s.doomedComponents.clear();
  s.batches.clear();
}

}  // namespace engine
