/*
 * Runs the subsystems in a fixed order for each frame, and clears them one by one for a fresh
 * start.
 */
#include "engine/Engine.h"

#include "engine/Application.h"
#include "engine/ClassLevelState.h"
#include "engine/Delay.h"
#include "engine/Dispatcher.h"
#include "engine/Flows.h"
#include "engine/ImageTracker.h"
#include "engine/Input.h"
#include "engine/Lifecycle.h"
#include "engine/Physics.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace engine {

void Engine::Tick(float realDeltaSeconds) {
  inFrame_ = true;
  Time::Advance(realDeltaSeconds);
  Input::BeginFrame();
  while (Time::BeginFixedStep()) {
    Lifecycle::FixedUpdatePhase();
    Physics::Step(Time::fixedDeltaTime());
  }
  Lifecycle::StartPhase();
  Lifecycle::UpdatePhase(Time::deltaTime());
  Routines::Tick();
  // Due delays post their wake-ups here, so this has to precede RunPending for their flows to
  // resume in the same frame.
  Delays::Tick();
  Dispatcher::Main().RunPending();
  // Frees flows that finished so far; the second sweep below catches those that finish while
  // objects are destroyed or a scene changes.
  Flows::Sweep();
  Lifecycle::ProcessDestroyed();
  SceneManager::EndOfFrame();
  Routines::Sweep();
  Flows::Sweep();
  // From here inFrame() is true only inside a Busy scope.
  inFrame_ = false;
}

void Engine::Reset() {
  inFrame_ = false;
  SceneManager::Reset();
  Lifecycle::Reset();
  Routines::Reset();
  Flows::Reset();
  Delays::Reset();
  Dispatcher::Main().Clear();
  Time::Reset();
  Input::Reset();
  Physics::Reset();
  Application::Reset();
  UI::Reset();
  ImageTracker::ResetSimulation();
  // After the objects: their OnDestroy may still have read or written it.
  ClassLevelState::ResetAll();
}

}  // namespace engine
