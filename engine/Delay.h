#pragma once
#include "engine/Future.h"

namespace engine {

// For async flows (Task coroutines): co_await Delay(0.5f) waits that much
// scaled game time, like a routine's WaitSeconds (0: until the next frame).
// The flow resumes in the dispatch phase of the frame in which the time is up.
Future<void> Delay(float seconds);

// Engine internals.
class Delays {
 public:
  static void Tick();
  static std::size_t Pending();
  static void Reset();
};

}  // namespace engine
