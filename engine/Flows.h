#pragma once
#include <cstddef>

#include "engine/Task.h"

namespace engine {

class Component;

// Top-level asynchronous flows. A flow is owned by a component and destroyed
// with it (at the end of the frame in which the component or its object is
// destroyed, or at a scene load): its frames are freed and a later completion
// of what it awaited resumes nothing. Deactivating the object does not stop a
// flow. A failure thrown out of the flow (a failed await) ends it there and is
// written to the log with Log::Error(message).
class Flows {
 public:
  // Runs the flow up to its first suspension.
  static void Start(Component& owner, Task<void> flow);
  // A flow owned by nobody: ends when it finishes or at Engine::Reset.
  static void StartDetached(Task<void> flow);

  static std::size_t Count();
  static std::size_t CountFor(const Component& owner);

  // Engine internals.
  static void DestroyAll(const Component& owner);
  static void Sweep();  // frees finished flows
  static void Reset();
};

}  // namespace engine
