#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

using Subscription = std::uint64_t;

// A multicast list of handlers. Subscribing is safe from any thread; raising
// calls a snapshot of the list, so a handler that subscribes or unsubscribes
// changes only later raises.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Subscription Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    const Subscription id = ++lastId_;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }

  Event& operator+=(Handler handler) {
    Subscribe(std::move(handler));
    return *this;
  }

  void Unsubscribe(Subscription id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
  }

  void Raise(Args... args) const {
    std::vector<std::pair<Subscription, Handler>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = handlers_;
    }
    for (const auto& entry : snapshot) {
      if (entry.second) {
        entry.second(args...);
      }
    }
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }

  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<Subscription, Handler>> handlers_;
  Subscription lastId_ = 0;
};

}  // namespace engine
