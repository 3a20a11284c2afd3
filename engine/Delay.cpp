/*
 * Keeps a list of promises with their due times; Delay adds to it and Tick completes those that
 * are due.
 */
#include "engine/Delay.h"

#include <vector>

#include "engine/Time.h"

namespace engine {
namespace {

struct Waiting {
  double resumeAt;
  std::uint64_t frame;
  Promise<void> promise;
};

std::vector<Waiting>& List() {
  static std::vector<Waiting> list;
  return list;
}

}  // namespace

Future<void> Delay(float seconds) {
  Waiting waiting{Time::timeAsDouble() + static_cast<double>(seconds), Time::frameCount(), Promise<void>()};
  Future<void> future = waiting.promise.GetFuture();
  List().push_back(std::move(waiting));
  return future;
}

void Delays::Tick() {
  std::erase_if(List(), [](const Waiting& w) {
    // The frame test makes Delay(0) wait for a later frame; 1e-6 absorbs rounding in the times.
    if (Time::frameCount() > w.frame && Time::timeAsDouble() + 1e-6 >= w.resumeAt) {
      // Just posts the wake-up, so no flow calls Delay while the list is being walked.
      w.promise.SetValue();
      return true;
    }
    return false;
  });
}

std::size_t Delays::Pending() { return List().size(); }

void Delays::Reset() { List().clear(); }

}  // namespace engine
