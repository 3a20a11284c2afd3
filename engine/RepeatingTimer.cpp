/*
 * Runs a callback at a steady pace on a background thread. Start() launches Run(), which sleeps on
 * a condition variable until the next deadline, so Stop() can wake it early. The mutex guards the
 * running flag that both sides share.
 */
#include "engine/RepeatingTimer.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {

RepeatingTimer::RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> callback)
    : interval_(interval.count() > 0 ? interval : std::chrono::milliseconds(1)),
      callback_(std::move(callback)) {}

RepeatingTimer::~RepeatingTimer() {
  Stop();
  if (thread_.joinable()) {
    thread_.detach();  // only when destroyed from its own callback
  }
}

void RepeatingTimer::Start() {
  std::unique_lock lock(mutex_);
  if (running_) {
    return;
  }
  if (thread_.joinable()) {  // a stopped thread that has not been joined yet
    if (thread_.get_id() == std::this_thread::get_id()) {
      return;
    }
    // Run() needs this mutex to leave its loop, so joining while holding it would deadlock.
    lock.unlock();
    thread_.join();
    lock.lock();
  }
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void RepeatingTimer::Stop() {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
  }
}

bool RepeatingTimer::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void RepeatingTimer::Run() {
  auto next = std::chrono::steady_clock::now() + interval_;
  std::unique_lock lock(mutex_);
  while (running_) {
    if (wake_.wait_until(lock, next, [this] { return !running_; })) {
      break;
    }
    // Counting from the previous deadline avoids drift. At 100 ms, waking at 350 for the deadline
    // at 200 gives 300, already past, so the next tick moves to 450.
    next += interval_;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) {
      next = now + interval_;  // after a stall, go on ticking instead of catching up in a burst
    }
    // Released so that the callback may itself call Stop() or isRunning().
    lock.unlock();
    try {
      if (callback_) {
        callback_();
      }
    } catch (const std::exception& e) {
      Log::Error(std::string("Timer callback failed: ") + e.what());
    }
    lock.lock();
  }
}

}  // namespace engine
