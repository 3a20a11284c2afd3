/*
 * Reads the time from a replaceable function, or from the system clock while none is set.
 */
#include "engine/WallClock.h"

#include <chrono>
#include <utility>

namespace engine {
namespace {

// A local static is built at first use, so even another static's initializer may call this.
std::function<std::int64_t()>& Source() {
  static std::function<std::int64_t()> source;
  return source;
}

}  // namespace

std::int64_t WallClock::NowMs() {
  if (const auto& source = Source()) return source();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void WallClock::Set(std::function<std::int64_t()> now) { Source() = std::move(now); }

void WallClock::Reset() { Source() = nullptr; }

}  // namespace engine
