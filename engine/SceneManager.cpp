/*
 * Switches between registered scenes and carries chosen objects across the change. LoadScene
 * applies at once outside a frame, but during one it leaves a request for EndOfFrame, which also
 * advances the background loads. Both routes end in Apply: it unloads the active scene, runs the
 * builder on a new one and raises sceneLoaded. The persistent scene is left alone by Apply and
 * emptied only by Reset.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"

namespace engine {
namespace {

struct Registration {
  std::string name;
  SceneManager::Builder builder;
};

struct SceneState {
  std::map<int, Registration> registry;
  std::unique_ptr<Scene> active = std::make_unique<Scene>(-1, "Untitled");
  std::unique_ptr<Scene> persistent = std::make_unique<Scene>(-2, "DontDestroyOnLoad");
  Scene* building = nullptr;
  std::optional<int> pendingLoad;
  std::vector<std::shared_ptr<AsyncOperation>> asyncLoads;
  Event<int> sceneLoaded;
};

SceneState& SharedScenes() {
  static SceneState state;
  return state;
}

// Takes the last root again on each pass instead of iterating, since destroying one object may
// remove or add others.
void Unload(Scene& scene) {
  Lifecycle::ProcessDestroyed();
  while (!scene.roots().empty()) {
    Lifecycle::DestroyNow(*scene.roots().back());
    Lifecycle::ProcessDestroyed();  // whatever OnDestroy asked for elsewhere
  }
}

}  // namespace

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  SharedScenes().registry[buildIndex] = Registration{std::move(name), std::move(builder)};
}

bool SceneManager::IsRegistered(int buildIndex) { return SharedScenes().registry.contains(buildIndex); }

void SceneManager::LoadScene(int buildIndex) {
  if (!IsRegistered(buildIndex)) {
    Log::Error("Scene " + std::to_string(buildIndex) + " is not in the build");
    return;
  }
  if (Engine::inFrame()) {
    // There is one slot, so the last request made in a frame wins.
    SharedScenes().pendingLoad = buildIndex;
  } else {
    Apply(buildIndex);
  }
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto operation = std::make_shared<AsyncOperation>();
  operation->buildIndex_ = buildIndex;
  if (!IsRegistered(buildIndex)) {
    Log::Error("Scene " + std::to_string(buildIndex) + " is not in the build");
    return operation;  // never completes
  }
  operation->framesLeft_ = kAsyncLoadFrames;
  operation->framesTotal_ = kAsyncLoadFrames;
  SharedScenes().asyncLoads.push_back(operation);
  return operation;
}

Scene& SceneManager::GetActiveScene() { return *SharedScenes().active; }

Scene& SceneManager::persistentScene() { return *SharedScenes().persistent; }

Event<int>& SceneManager::sceneLoaded() { return SharedScenes().sceneLoaded; }

Scene* SceneManager::buildingScene() { return SharedScenes().building; }

void SceneManager::DontDestroyOnLoad(GameObject& object) {
  // Only roots can change scene, so a child takes its whole tree along.
  GameObject* root = &object;
  while (root->parent() != nullptr) {
    root = root->parent();
  }
  Scene* home = root->scene();
  auto& s = SharedScenes();
  if (home == nullptr || home == s.persistent.get()) {
    return;
  }
  if (auto owned = home->TakeRoot(*root)) {
    s.persistent->AddRoot(std::move(owned));
  }
}

void SceneManager::Apply(int buildIndex) {
  auto& s = SharedScenes();
  auto it = s.registry.find(buildIndex);
  if (it == s.registry.end()) {
    return;
  }
  // The old scene is still the active one while its objects are destroyed.
  Unload(*s.active);
  s.active = std::make_unique<Scene>(buildIndex, it->second.name);
  {
    AwakeBatch batch;
    s.building = s.active.get();
    const Builder builder = it->second.builder;  // a builder may re-register
    try {
      builder(*s.active);
    } catch (const std::exception& e) {
      // A failed builder leaves its partly built scene active, and sceneLoaded is still raised.
      Log::Error("Building scene " + std::to_string(buildIndex) + " failed: " + e.what());
    }
    s.building = nullptr;
  }
  s.sceneLoaded.Raise(buildIndex);
}

void SceneManager::EndOfFrame() {
  auto& s = SharedScenes();
  // Background loads advance one step a frame; the first that is ready loads.
  std::shared_ptr<AsyncOperation> ready;
  for (auto& op : s.asyncLoads) {
    if (op->framesLeft_ > 0) {
      --op->framesLeft_;
    }
    // Halfway through its frames a load reports 0.45. It climbs to 0.9 and holds there until
    // activation is allowed and its turn comes; 1.0 is set only after the scene is built.
    op->progress_ =
        0.9f * static_cast<float>(op->framesTotal_ - op->framesLeft_) / static_cast<float>(op->framesTotal_);
    if (!ready && op->framesLeft_ == 0 && op->allowSceneActivation) {
      ready = op;
    }
  }
  if (s.pendingLoad) {
    const int index = *s.pendingLoad;
    // Emptied before Apply, so a load requested while this scene is built is kept for the next
    // call.
    s.pendingLoad.reset();
    Apply(index);
  }
  // Runs after the pending load, so when both fall in one frame the background scene ends up
  // active.
  if (ready) {
    // Removed before Apply, whose builder may add loads to this list; the local pointer keeps the
    // operation alive.
    std::erase(s.asyncLoads, ready);
    Apply(ready->buildIndex_);
    ready->progress_ = 1.0f;
    ready->done_ = true;
    ready->completed.Raise();
  }
}

void SceneManager::Reset() {
  auto& s = SharedScenes();
  // Objects go first, while the scenes and registry they may still use in their teardown exist.
  // Builders must be registered again afterwards.
  Unload(*s.active);
  Unload(*s.persistent);
  s.active = std::make_unique<Scene>(-1, "Untitled");
  s.persistent = std::make_unique<Scene>(-2, "DontDestroyOnLoad");
  s.registry.clear();
  s.pendingLoad.reset();
  s.asyncLoads.clear();
  s.sceneLoaded.Clear();
}

}  // namespace engine
