/*
 * A mutex-guarded queue that carries work from any thread to the one calling RunPending.
 */
#include "engine/Dispatcher.h"

namespace engine {

Dispatcher& Dispatcher::Main() {
  static Dispatcher main;
  return main;
}

void Dispatcher::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

std::size_t Dispatcher::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      return 0;
    }
    // Taking the whole queue lets the work run without the lock, so an item may call Post without
    // deadlocking.
    batch.swap(queue_);
  }
  for (auto& work : batch) {
    work();
  }
  return batch.size();
}

std::size_t Dispatcher::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void Dispatcher::Clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

}  // namespace engine
