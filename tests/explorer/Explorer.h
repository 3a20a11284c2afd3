#pragma once
// The explorer: plays a sequence (tests/explorer/Sequence.h) on the real scene
// 0 against the real rating rules with faults between them, checks the
// invariants (tests/explorer/Monitor.h) as it goes and once more at the end,
// when the world is healthy again, and shrinks a failing sequence to a short
// reproducer.
//
// The end of every sequence: the faults end, the player gets a working menu
// by tapping what is on screen (never stuck), plays one run with the server
// healthy, and relaunches; then the server's attempts and points are compared
// with the runs that were seen.

#include <cstdint>
#include <functional>
#include <ostream>
#include <optional>
#include <string>

#include "tests/explorer/Monitor.h"
#include "tests/explorer/Sequence.h"

namespace explorer {

struct Outcome {
  std::optional<Violation> violation;
  int failedAtStep = -1;  // the step during which it showed; -1 at the end checks
  int runs = 0;
  int freeRuns = 0;  // runs that moved with no attempt spent on the server
  std::uint64_t frames = 0;
  double wallSeconds = 0;
};

Outcome Play(const Sequence& sequence);
// Where Play writes what it does, step by step (nothing when null).
inline std::ostream* trace = nullptr;

// A shorter sequence that still shows the same invariant's violation (at most
// `budget` replays).
Sequence Shrink(const Sequence& sequence, const std::string& invariant, int budget = 160);

// The same taps at 30, 60 and 144 fps and at a mixed rate with long frames:
// one run whose answers come at set delays after each question (right ones,
// then a wrong one). The outcome must not depend on the frame rate.
struct RateTrial {
  std::vector<int> answerDelaysMs;  // the last answer is wrong, the others right
  std::uint64_t mixSeed = 0;        // the mixed rate's frames
};
std::string ToText(const RateTrial& trial);
std::optional<RateTrial> RateTrialFromText(const std::string& text);
RateTrial GenerateRateTrial(std::uint64_t seed);
std::optional<Violation> PlayRateTrial(const RateTrial& trial);

}  // namespace explorer
