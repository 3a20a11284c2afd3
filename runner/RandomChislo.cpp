#include "runner/RandomChislo.h"

#include "engine/Random.h"

namespace runner {

bool RandomChislo::RangeFor(int digits, int& lowest, int& highest) {
  if (digits < 0 || digits > 9) return false;
  if (digits <= 1) {
    lowest = 9;
    highest = 99;
  } else if (digits == 2) {
    lowest = 9;
    highest = 999;
  } else {
    int power = 1;  // 10^(digits - 1)
    for (int i = 1; i < digits; ++i) power *= 10;
    lowest = power - 1;
    highest = power * 10 - 1;
  }
  return true;
}

void RandomChislo::Start() {
  lenghtOfScore = 0;
  StartCoroutine(Draw());
}

engine::Routine RandomChislo::Draw() {
  // One draw every 0.1 s of game time, for as long as the object is active.
  for (;;) {
    co_await engine::WaitSeconds{0.1f};
    int lowest = 0;
    int highest = 0;
    if (RangeFor(lenghtOfScore, lowest, highest)) {
      Rand = engine::Random::Range(lowest, highest + 1);
    }
  }
}

}  // namespace runner
