#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Dispatcher.h"

namespace engine {

// A failed asynchronous result: a hub error, a transport failure, a timeout.
class AsyncError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
class Future;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// Shared between a promise (completed from any thread) and its futures
// (awaited on the main thread). Only `done`, `value` and `error` cross threads;
// the waiter and the callbacks are touched on the main thread alone.
template <class T>
struct FutureState {
  std::mutex mutex;
  bool done = false;
  bool failed = false;
  std::optional<Stored<T>> value;
  std::string error;

  bool notified = false;
  std::coroutine_handle<> waiter;
  // Called with a future rebuilt from the state, never holding one: a callback
  // that owned its own state would keep an unanswered call alive for ever.
  std::vector<std::function<void(const Future<T>&)>> callbacks;

  bool IsDone() {
    std::lock_guard lock(mutex);
    return done;
  }

  // Runs on the main thread after the completion was posted.
  static void Notify(const std::shared_ptr<FutureState>& state) {
    state->notified = true;
    auto callbacks = std::move(state->callbacks);
    state->callbacks.clear();
    if (auto waiter = std::exchange(state->waiter, nullptr)) {
      waiter.resume();
    }
    for (auto& callback : callbacks) {
      callback(Future<T>(state));
    }
  }

  // `now`: on the main thread, wake the waiter and run the callbacks before
  // returning instead of at the next dispatch.
  template <class... V>
  void Complete(const std::shared_ptr<FutureState>& self, bool now, bool isError, std::string message,
                V&&... v) {
    {
      std::lock_guard lock(mutex);
      if (done) {
        return;
      }
      done = true;
      failed = isError;
      if (isError) {
        error = std::move(message);
      } else {
        value.emplace(std::forward<V>(v)...);
      }
    }
    if (now) {
      Notify(self);
    } else {
      Dispatcher::Main().Post([self] { Notify(self); });
    }
  }
};

}  // namespace detail

// The writing end of an asynchronous result. The first completion wins.
template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::FutureState<T>>()) {}

  Future<T> GetFuture() const { return Future<T>(state_); }

  template <class U = T>
    requires(!std::is_void_v<U>)
  void SetValue(U value) const {
    state_->Complete(state_, false, false, {}, std::move(value));
  }

  template <class U = T>
    requires std::is_void_v<U>
  void SetValue() const {
    state_->Complete(state_, false, false, {});
  }

  void SetError(std::string message) const { state_->Complete(state_, false, true, std::move(message)); }

  // Main thread only: complete and resume the waiter (and run the callbacks)
  // before returning, in the same dispatch. For a result made from another
  // result that has just arrived, so a chain of futures costs no extra frame.
  template <class U = T>
    requires(!std::is_void_v<U>)
  void SetValueNow(U value) const {
    state_->Complete(state_, true, false, {}, std::move(value));
  }

  template <class U = T>
    requires std::is_void_v<U>
  void SetValueNow() const {
    state_->Complete(state_, true, false, {});
  }

  void SetErrorNow(std::string message) const { state_->Complete(state_, true, true, std::move(message)); }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

// The reading end: co_await it in a flow (the flow resumes on the main thread),
// or poll it, or attach a callback that runs on the main thread.
template <class T>
class Future {
 public:
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

  bool IsReady() const { return state_->IsDone(); }

  bool HasError() const {
    std::lock_guard lock(state_->mutex);
    return state_->done && state_->failed;
  }

  template <class U = T>
    requires(!std::is_void_v<U>)
  const U& Value() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->done || state_->failed) {
      throw AsyncError(state_->failed ? state_->error : "the result is not ready");
    }
    return *state_->value;
  }

  std::string Error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }

  // Main thread only: whether a flow is suspended on it (its completion will
  // resume that flow). A flow destroyed while it waits lets go of it.
  bool Awaited() const { return static_cast<bool>(state_->waiter); }

  // Main thread only.
  void OnComplete(std::function<void(const Future<T>&)> callback) const {
    if (state_->notified) {
      Dispatcher::Main().Post(
          [state = state_, callback = std::move(callback)] { callback(Future<T>(state)); });
    } else {
      state_->callbacks.push_back(std::move(callback));
    }
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    // A flow destroyed while it waits must never be resumed by a late completion.
    ~Awaiter() {
      if (suspended_ && state_->waiter == handle_) {
        state_->waiter = nullptr;
      }
    }

    bool await_ready() const { return state_->IsDone(); }

    bool await_suspend(std::coroutine_handle<> handle) {
      std::lock_guard lock(state_->mutex);
      if (state_->done) {
        return false;
      }
      handle_ = handle;
      state_->waiter = handle;
      suspended_ = true;
      return true;
    }

    T await_resume() {
      suspended_ = false;
      std::lock_guard lock(state_->mutex);
      if (state_->failed) {
        throw AsyncError(state_->error);
      }
      if constexpr (!std::is_void_v<T>) {
        return *state_->value;
      }
    }

   private:
    std::shared_ptr<detail::FutureState<T>> state_;
    std::coroutine_handle<> handle_;
    bool suspended_ = false;
  };

  Awaiter operator co_await() const { return Awaiter(state_); }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

template <class T>
Future<T> MakeReadyFuture(T value) {
  Promise<T> promise;
  promise.SetValue(std::move(value));
  return promise.GetFuture();
}

inline Future<void> MakeReadyFuture() {
  Promise<void> promise;
  promise.SetValue();
  return promise.GetFuture();
}

template <class T>
Future<T> MakeFailedFuture(std::string message) {
  Promise<T> promise;
  promise.SetError(std::move(message));
  return promise.GetFuture();
}

}  // namespace engine
