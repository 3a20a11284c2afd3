#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "engine/Dispatcher.h"
#include "engine/Future.h"

namespace testsupport {

// Pumps the main-thread dispatcher until `done()` holds or `limit` passes.
// True when it held. The limit only guards against a hang; nothing is timed.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    engine::Dispatcher::Main().RunPending();
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Pumps until the future is complete and its completion has been delivered on
// the main thread (so awaiting flows and OnComplete callbacks have run).
template <class T>
bool AwaitFuture(const engine::Future<T>& future,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  if (!PumpUntil([&] { return future.IsReady(); }, limit)) {
    return false;
  }
  engine::Dispatcher::Main().RunPending();
  return true;
}

}  // namespace testsupport
