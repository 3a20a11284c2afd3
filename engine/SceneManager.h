#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Scene.h"

namespace engine {

class GameObject;

// A background scene load. Its scene is prepared over a few frames; when
// allowSceneActivation is true (the default) it then replaces the current
// scene at the end of a frame and isDone turns true.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  int buildIndex() const { return buildIndex_; }
  bool allowSceneActivation = true;
  Event<> completed;

 private:
  friend class SceneManager;
  int buildIndex_ = -1;
  int framesLeft_ = 0;
  int framesTotal_ = 1;
  float progress_ = 0;
  bool done_ = false;
};

// Scenes by build index. A builder fills a fresh Scene with its objects and
// components; their Awake/OnEnable run when the builder returns, Start in the
// next frame.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  static void Register(int buildIndex, std::string name, Builder builder);
  static bool IsRegistered(int buildIndex);

  // Replaces the current scene: at the end of the current frame when called
  // during a frame or from game code between frames (see Engine::inFrame), at
  // once when called from plain set-up code between frames.
  // Objects marked DontDestroyOnLoad stay. An unknown index is logged and ignored.
  static void LoadScene(int buildIndex);
  // Prepares the scene over kAsyncLoadFrames frames, then loads it as above.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  static Scene& GetActiveScene();
  static int activeSceneIndex() { return GetActiveScene().buildIndex(); }
  // Keeps a root object (or the root of the given object) across loads.
  static void DontDestroyOnLoad(GameObject& object);
  static Scene& persistentScene();
  // Raised after a scene has been built and made active, with its build index.
  static Event<int>& sceneLoaded();

  static constexpr int kAsyncLoadFrames = 3;

  // Engine internals.
  static Scene* buildingScene();
  static void EndOfFrame();
  static void Reset();  // unloads everything and forgets the registrations

 private:
  static void Apply(int buildIndex);
};

inline void DontDestroyOnLoad(GameObject& object) { SceneManager::DontDestroyOnLoad(object); }

}  // namespace engine
