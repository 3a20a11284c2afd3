#pragma once
#include "engine/Flows.h"
#include "engine/Routine.h"
#include "engine/Task.h"

namespace engine {

class Collider;
class GameObject;
class Transform;

// Base of every behaviour attached to a GameObject.
//
// Hooks, called by the engine on the main thread:
//  Awake       once, when the component is created on an active object (or when
//              its object first becomes active; after the whole scene is built
//              for components created by a scene builder or inside an AwakeBatch)
//  OnEnable    after Awake, and whenever it becomes enabled and active again
//  Start       once, in the first frame it is enabled, before its first Update
//  FixedUpdate every fixed physics step (Time::fixedDeltaTime) while started,
//              enabled and active, just before the step: zero, one or several
//              times a frame, so what moves here moves the same at any frame rate
//  Update      every frame while enabled and active
//  OnTriggerEnter/OnTriggerExit  physics contacts with trigger colliders
//  OnApplicationPause  the app goes to the background (true) or comes back
//  OnDisable   when disabled, deactivated or destroyed
//  OnDestroy   once, at the end of the frame in which it (or its object) was destroyed
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Destroy() was called on it or on its object.
  bool isDestroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const;

  RoutineId StartCoroutine(Routine routine) { return Routines::Start(*this, std::move(routine)); }
  void StopCoroutine(RoutineId id) { Routines::Stop(id); }
  void StopAllCoroutines() { Routines::StopAll(*this); }
  void StartFlow(Task<void> flow) { Flows::Start(*this, std::move(flow)); }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update(float /*deltaTime*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Lifecycle;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool inBatch_ = false;
  bool enabledState_ = false;  // OnEnable called without its OnDisable yet
  bool started_ = false;
  bool destroyed_ = false;
  bool registered_ = false;  // in the engine's update list
};

}  // namespace engine

#include "engine/GameObject.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine
