/*
 * Builds, rearranges and searches the tree of game objects. A scene owns its roots, and a parent
 * owns its children through children_; a child's own scene_ is null, so scene() climbs to the root
 * for it. Lifecycle is told when a component is attached, when something is destroyed, and when an
 * object's effective active state flips.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Lifecycle.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace engine {
namespace {

// New roots go to the scene being built when there is one, otherwise to the active scene.
Scene& TargetScene() {
  if (Scene* building = SceneManager::buildingScene()) {
    return *building;
  }
  return SceneManager::GetActiveScene();
}

// Depth-first and parent before children, so the first match in hierarchy order wins. A destroyed
// object hides its whole subtree, and so does an inactive one unless includeInactive is set.
template <class Match>
GameObject* Search(GameObject& object, bool parentActive, bool includeInactive, const Match& match) {
  // Passing the parents' state down saves a climb to the root for each object.
  const bool active = parentActive && object.activeSelf();
  if (object.isDestroyed() || (!includeInactive && !active)) {
    return nullptr;
  }
  if (match(object)) {
    return &object;
  }
  for (const auto& child : object.children()) {
    if (GameObject* found = Search(*child, active, includeInactive, match)) {
      return found;
    }
  }
  return nullptr;
}

template <class Match>
GameObject* SearchScenes(bool includeInactive, const Match& match) {
  // The active scene comes first, so its match wins over one in the persistent scene.
  for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()}) {
    for (const auto& root : scene->roots()) {
      if (GameObject* found = Search(*root, true, includeInactive, match)) {
        return found;
      }
    }
  }
  return nullptr;
}

// Needs no parentActive argument: it stops at the first inactive object, so whatever it reaches
// has active ancestors.
void CollectTagged(GameObject& object, std::string_view tag, std::vector<GameObject*>& out) {
  if (object.isDestroyed() || !object.activeSelf()) {
    return;
  }
  if (object.tag == tag) {
    out.push_back(&object);
  }
  for (const auto& child : object.children()) {
    CollectTagged(*child, tag, out);
  }
}

}  // namespace

GameObject::GameObject(std::string name_, Scene* scene) : name(std::move(name_)), scene_(scene) {}

GameObject::~GameObject() {
  // Normally ended through Lifecycle already; free children before components
  // so nothing below points at a freed parent.
  children_.clear();
  components_.clear();
}

GameObject& GameObject::Create(std::string name) { return TargetScene().CreateObject(std::move(name)); }

GameObject& GameObject::Create(std::string name, GameObject& parent) {
  auto object = std::make_unique<GameObject>(std::move(name), nullptr);
  // Stays valid after the move below, which hands over the pointer and leaves the object where it
  // is.
  GameObject& ref = *object;
  ref.parent_ = &parent;
  parent.children_.push_back(std::move(object));
  return ref;
}

GameObject* GameObject::Find(std::string_view name) {
  return SearchScenes(false, [&](const GameObject& o) { return o.name == name; });
}

GameObject* GameObject::FindIncludingInactive(std::string_view name) {
  return SearchScenes(true, [&](const GameObject& o) { return o.name == name; });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return SearchScenes(false, [&](const GameObject& o) { return o.tag == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> found;
  for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()}) {
    for (const auto& root : scene->roots()) {
      CollectTagged(*root, tag, found);
    }
  }
  return found;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->activeSelf_) {
      return false;
    }
  }
  return true;
}

void GameObject::SetActive(bool active) {
  // A hook run from here may ask for a scene load; this makes the load wait.
  Engine::Busy busy;
  if (activeSelf_ == active) {
    return;
  }
  const bool before = activeInHierarchy();
  activeSelf_ = active;
  const bool after = activeInHierarchy();
  // Compares the effective state, not the flag: under an inactive parent both values are false, so
  // Lifecycle is not called.
  if (before != after) {
    Lifecycle::HierarchyActiveChanged(*this, after);
  }
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) {
    return;
  }
  for (GameObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) {
      return;  // would make a cycle
    }
  }
  // The world pose, active state and scene are read while the old parent links still hold;
  // relinking changes what they are derived from.
  const Vector3 worldPosition = transform_.position();
  const Quaternion worldRotation = transform_.rotation();
  const bool wasActive = activeInHierarchy();
  Scene* home = scene();

  std::unique_ptr<GameObject> self;
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == this; });
    // self keeps the object alive between the two lists, so the erase below removes just an
    // emptied pointer.
    self = std::move(*it);
    siblings.erase(it);
  } else if (scene_ != nullptr) {
    self = scene_->TakeRoot(*this);
  }
  // Reached when no list owned the object, as with neither a parent nor a scene; nothing has
  // changed yet.
  if (!self) {
    return;
  }
  if (parent != nullptr) {
    parent_ = parent;
    scene_ = nullptr;
    parent->children_.push_back(std::move(self));
  } else {
    // A detached object stays in the scene it came from; the active scene serves when its old root
    // had none.
    Scene* target = home != nullptr ? home : &SceneManager::GetActiveScene();
    target->AddRoot(std::move(self));
  }
  if (worldPositionStays) {
    transform_.SetPosition(worldPosition);
    transform_.SetRotation(worldRotation);
  }
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) {
    Lifecycle::HierarchyActiveChanged(*this, nowActive);
  }
}

// Looks at direct children only; the first of several with the same name wins.
GameObject* GameObject::FindChild(std::string_view childName) const {
  for (const auto& child : children_) {
    if (child->name == childName) {
      return child.get();
    }
  }
  return nullptr;
}

Scene* GameObject::scene() const {
  const GameObject* root = this;
  while (root->parent_ != nullptr) {
    root = root->parent_;
  }
  return root->scene_;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  // The back pointer and ownership are set first, because Attached can lead to Awake, which may
  // use gameObject().
  ref.gameObject_ = this;
  components_.push_back(std::move(component));
  Lifecycle::Attached(ref);
}

// Only marks the object: it ends in the end phase of the frame, so references to it still work
// until then.
void Destroy(GameObject& object) { Lifecycle::MarkDestroyed(object); }

void Destroy(Component& component) { Lifecycle::MarkDestroyed(component); }

}  // namespace engine
