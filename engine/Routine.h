#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;

// What a timed routine may wait for.
struct WaitSeconds {  // scaled game time; 0 means "until the next frame"
  float seconds = 0;
};
struct NextFrame {};
struct WaitUntil {  // checked once a frame from the next frame on
  std::function<bool()> condition;
};

// A timed routine: a coroutine started on a component with
// component.StartCoroutine(MyRoutine()). It runs at once up to its first wait
// and then in the routine phase of later frames. It ends with its object:
// destroying the component or object, or deactivating the object, stops it
// and it is never resumed again. Disabling the component alone does not.
class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Seconds, Frame, Until };
    Wait wait = Wait::None;
    double resumeAt = 0;
    std::uint64_t suspendedFrame = 0;
    const std::function<bool()>* until = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitSeconds wait);
    std::suspend_always await_transform(NextFrame);
    struct UntilAwaiter {
      std::function<bool()> condition;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> handle) noexcept;
      void await_resume() const noexcept {}
    };
    UntilAwaiter await_transform(WaitUntil wait) { return UntilAwaiter{std::move(wait.condition)}; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, nullptr); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_) {
      std::exchange(handle_, nullptr).destroy();
    }
  }
  Handle handle_;
};

using RoutineId = std::uint64_t;

// The running routines of every component, resumed once a frame by Engine::Tick.
class Routines {
 public:
  // Runs the routine up to its first wait. Returns 0 (and drops the routine)
  // when the owner's object is inactive or destroyed.
  static RoutineId Start(Component& owner, Routine routine);
  static void Stop(RoutineId id);
  static void StopAll(const Component& owner);
  static bool IsRunning(RoutineId id);
  static std::size_t Count();
  static std::size_t CountFor(const Component& owner);

  // Engine internals: the routine phase of a frame, and freeing stopped frames.
  static void Tick();
  static void Sweep();
  static void Reset();
};

}  // namespace engine
