#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// Calls a function on its own background thread every interval, from Start()
// until Stop() (or destruction, which stops and joins). The callback runs off
// the main thread: hand game work to Dispatcher::Main().Post.
class RepeatingTimer {
 public:
  RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> callback);
  ~RepeatingTimer();
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

  void Start();  // no effect while running
  // Stops and waits for a callback in progress (unless called from the callback itself).
  void Stop();
  bool isRunning() const;
  std::chrono::milliseconds interval() const { return interval_; }

 private:
  void Run();

  const std::chrono::milliseconds interval_;
  const std::function<void()> callback_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool running_ = false;
};

}  // namespace engine
