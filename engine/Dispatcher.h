#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread. Any thread posts; the frame loop runs what
// is pending once per frame, in the order it was posted.
class Dispatcher {
 public:
  static Dispatcher& Main();

  void Post(std::function<void()> work);
  // Runs the work posted before this call; work posted while running waits for
  // the next call, so a flow that re-posts itself cannot starve the frame.
  std::size_t RunPending();
  std::size_t Pending() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
