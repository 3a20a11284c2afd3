/*
 * Owns the root objects of a scene and hands them over between scenes. TakeRoot and AddRoot form a
 * pair: the first releases ownership and clears the scene link, the second sets it for the new
 * owner.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Lifecycle.h"

namespace engine {

Scene::Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
  // Normally emptied by SceneManager first; whatever is left ends here.
  while (!roots_.empty()) {
    Lifecycle::DestroyNow(*roots_.back());
  }
}

GameObject& Scene::CreateObject(std::string name) {
  auto object = std::make_unique<GameObject>(std::move(name), this);
  // Stays valid after the move, since only the owning pointer changes hands.
  GameObject& ref = *object;
  roots_.push_back(std::move(object));
  return ref;
}

void Scene::AddRoot(std::unique_ptr<GameObject> root) {
  root->scene_ = this;
  root->parent_ = nullptr;
  roots_.push_back(std::move(root));
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject& root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &root; });
  if (it == roots_.end()) {
    return nullptr;
  }
  // Moved out first, because erasing a filled slot would destroy the object.
  auto owned = std::move(*it);
  roots_.erase(it);
  owned->scene_ = nullptr;
  return owned;
}

}  // namespace engine
