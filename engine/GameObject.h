#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Transform.h"

namespace engine {

class Component;
class Scene;

// A thing in a scene: a name, a tag, an active flag, a transform, children and
// components. Objects are owned by their scene (roots) or by their parent;
// create them with GameObject::Create or Scene::CreateObject, end them with
// engine::Destroy (deferred to the end of the frame).
class GameObject {
 public:
  // A new root object in the scene being built, or else the active scene.
  static GameObject& Create(std::string name);
  // A new object under `parent`.
  static GameObject& Create(std::string name, GameObject& parent);

  // The first active object of that name / tag in the loaded scenes, or nullptr.
  // Objects already destroyed in this frame are not found.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  // Like Find, but inactive objects are found too.
  static GameObject* FindIncludingInactive(std::string_view name);

  GameObject(std::string name, Scene* scene);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  std::string tag = "Untagged";
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Runs OnEnable/OnDisable (and a pending Awake) down the hierarchy whose
  // active-in-hierarchy state changes. Deactivation stops the routines of the
  // object's components and of its children's.
  void SetActive(bool active);
  bool isDestroyed() const { return destroyed_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  // Reparents; nullptr makes it a root of its scene.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children_.size(); }
  GameObject& child(std::size_t index) const { return *children_[index]; }
  // A direct child by name, or nullptr.
  GameObject* FindChild(std::string_view childName) const;
  // The scene that holds this object's root.
  Scene* scene() const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    Attach(std::unique_ptr<Component>(std::move(owned)));
    return component;
  }

  // First component of type T (or derived) on this object, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get())) {
        return typed;
      }
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get())) {
        found.push_back(typed);
      }
    }
    return found;
  }

  // This object first, then its children depth first. Inactive children are
  // skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* own = GetComponent<T>()) {
      return own;
    }
    for (const auto& child : children_) {
      if (includeInactive || child->activeSelf_) {
        if (auto* found = child->GetComponentInChildren<T>(includeInactive)) {
          return found;
        }
      }
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }

  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
      if (auto* found = o->GetComponent<T>()) {
        return found;
      }
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

 private:
  friend class Lifecycle;
  friend class Scene;

  void Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get())) {
        found.push_back(typed);
      }
    }
    for (const auto& child : children_) {
      if (includeInactive || child->activeSelf_) {
        child->CollectInChildren(found, includeInactive);
      }
    }
  }

  Transform transform_{*this};
  Scene* scene_ = nullptr;  // set on roots only
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
};

// Marks an object (with its children and components) or one component for
// destruction at the end of the current frame. Their routines and flows end
// with them and are never resumed.
void Destroy(GameObject& object);
void Destroy(Component& component);

}  // namespace engine

#include "engine/Component.h"
