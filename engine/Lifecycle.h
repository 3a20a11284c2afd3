#pragma once
#include <vector>

namespace engine {

class Component;
class GameObject;

// Engine internals: the component lifecycle (awake, enable, start, update,
// destroy) that GameObject, Scene, SceneManager and Engine drive. Game code
// does not call this.
class Lifecycle {
 public:
  static void Attached(Component& component);
  static void HierarchyActiveChanged(GameObject& object, bool nowActive);
  static void EnabledChanged(Component& component);

  static void MarkDestroyed(GameObject& object);
  static void MarkDestroyed(Component& component);

  static void StartPhase();
  static void FixedUpdatePhase();
  static void UpdatePhase(float deltaTime);
  static void ApplicationPause(bool paused);
  // Ends what was marked for destruction (repeatedly, since OnDestroy may
  // destroy more), then frees it.
  static void ProcessDestroyed();
  // Destroys a whole tree at once: used when a scene unloads.
  static void DestroyNow(GameObject& root);
  static void Unregister(Component& component);

  static void BeginBatch();
  static void EndBatch();

  static std::size_t ComponentCount();
  static void Reset();

 private:
  static void Awaken(Component& component);
  static void CollectTree(GameObject& object, std::vector<GameObject*>& objects,
                          std::vector<Component*>& out);
  static void EndTree(GameObject& root);
  static void EndComponent(Component& component);
  static void UnregisterAll(std::vector<Component*> doomed);
};

// Components added while a batch is open get their Awake/OnEnable only when
// the batch closes, so that a builder can assign references first. Scene
// builders run inside one; tests that wire objects by hand may open one too.
class AwakeBatch {
 public:
  AwakeBatch() { Lifecycle::BeginBatch(); }
  ~AwakeBatch() { Lifecycle::EndBatch(); }
  AwakeBatch(const AwakeBatch&) = delete;
  AwakeBatch& operator=(const AwakeBatch&) = delete;
};

}  // namespace engine
