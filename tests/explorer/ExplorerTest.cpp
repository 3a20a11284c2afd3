// The explorer's own tests and its budget run. The budget plays
// ZUMI_EXPLORE_SEQUENCES sequences (300 unless set, 30 in a sanitized build) from the seed
// ZUMI_EXPLORE_SEED (1 unless set), in ten stretches of seeds that ctest runs side by side
// (Explorer.Budget/0 to /9; --gtest_filter='Explorer.Budget/*' plays them all in one
// process); every 25th seed also plays a frame-rate trial. A violation is shrunk and printed as a reproducer
// line:
//   reproducer: later; control 3; ...
// ZUMI_EXPLORE_REPLAY="later; ..." plays one sequence (or "rates ...") and
// prints what happened. scripts/explore.sh runs the long budget in parallel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tests/explorer/Explorer.h"
#include "tests/support/Skip.h"

namespace {

using namespace explorer;

// The budget's stretch of seeds is the parameter; the other tests take none.
class Explorer : public ::testing::TestWithParam<int> {};

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST_F(Explorer, SequenceTextRoundTrips) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    const Sequence sequence = Generate(seed);
    const auto parsed = FromText(ToText(sequence));
    ASSERT_TRUE(parsed.has_value()) << ToText(sequence);
    EXPECT_EQ(*parsed, sequence);
  }
  std::string error;
  EXPECT_FALSE(FromText("later; hop 3", &error));
  EXPECT_EQ(error, "unknown step \"hop\"");
  EXPECT_FALSE(FromText("sometime; wait 3", &error));
  EXPECT_FALSE(FromText("later; slow 3", &error));
  EXPECT_EQ(error, "\"slow\" needs 2 numbers");
  const auto trial = RateTrialFromText("rates 7 900 1200");
  ASSERT_TRUE(trial.has_value());
  EXPECT_EQ(ToText(*trial), "rates 7 900 1200");
}

TEST_F(Explorer, TheSameSequencePlaysTheSameWay) {
  const Sequence sequence = Generate(4242);
  const Outcome first = Play(sequence);
  const Outcome second = Play(sequence);
  EXPECT_EQ(first.frames, second.frames);
  EXPECT_EQ(first.runs, second.runs);
  EXPECT_EQ(first.violation.has_value(), second.violation.has_value());
  if (first.violation && second.violation) {
    EXPECT_EQ(first.violation->detail, second.violation->detail);
  }
}

TEST_F(Explorer, AHealthyPlayerPlaysAndTheBooksAgree) {
  // Menu, a run with two right answers, home: no fault, every check passes.
  const auto sequence =
      FromText("later; wait 1500; control 0; wait 6000; answer 1; wait 6000; answer 1; wait 4000");
  ASSERT_TRUE(sequence.has_value());
  const Outcome outcome = Play(*sequence);
  EXPECT_FALSE(outcome.violation.has_value())
      << outcome.violation->invariant << ": " << outcome.violation->detail;
  EXPECT_GE(outcome.runs, 2);  // the sequence's run and the end's healthy one
}

TEST_F(Explorer, Replay) {
  ZUMI_SKIP_IF(testsupport::MissingVariable("ZUMI_EXPLORE_REPLAY", "to replay one sequence"));
  const std::string line = testsupport::Variable("ZUMI_EXPLORE_REPLAY");
  if (const auto trial = RateTrialFromText(line)) {
    const auto violation = PlayRateTrial(*trial);
    std::cout << (violation ? violation->invariant + ": " + violation->detail : "no violation") << std::endl;
    EXPECT_FALSE(violation.has_value());
    return;
  }
  std::string error;
  const auto sequence = FromText(line, &error);
  ASSERT_TRUE(sequence.has_value()) << error;
  explorer::trace = &std::cout;
  const Outcome outcome = Play(*sequence);
  explorer::trace = nullptr;
  for (const auto& logged : engine::Log::Lines()) std::cout << "  log: " << logged << std::endl;
  std::cout << "runs " << outcome.runs << ", frames " << outcome.frames << ", wall " << outcome.wallSeconds
            << " s, "
            << (outcome.violation
                    ? outcome.violation->invariant + " at step " + std::to_string(outcome.failedAtStep) +
                          ": " + outcome.violation->detail
                    : "no violation")
            << std::endl;
  EXPECT_FALSE(outcome.violation.has_value());
}

// A sanitized build plays about ten times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultBudget = 30;
#else
constexpr std::uint64_t kDefaultBudget = 300;
#endif

constexpr int kStretches = 10;

TEST_P(Explorer, Budget) {
  const std::uint64_t total = EnvNumber("ZUMI_EXPLORE_SEQUENCES", kDefaultBudget);
  const std::uint64_t firstSeed = EnvNumber("ZUMI_EXPLORE_SEED", 1);
  const auto stretch = static_cast<std::uint64_t>(GetParam());
  const std::uint64_t from = firstSeed + total * stretch / kStretches;
  const std::uint64_t to = firstSeed + total * (stretch + 1) / kStretches;
  const std::uint64_t count = to - from;
  const bool shrink = EnvNumber("ZUMI_EXPLORE_SHRINK", 1) != 0;
  if (const char* ignore = std::getenv("ZUMI_EXPLORE_IGNORE")) Monitor::ignored = ignore;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> found;
  std::uint64_t frames = 0;
  for (std::uint64_t seed = from; seed < to; ++seed) {
    if (seed % 25 == 0) {
      const RateTrial trial = GenerateRateTrial(seed);
      if (const auto violation = PlayRateTrial(trial)) {
        found.push_back(violation->invariant + ": " + violation->detail + "\n  reproducer: " + ToText(trial));
        std::cout << "seed " << seed << ": " << found.back() << std::endl;
      }
    }
    const Sequence sequence = Generate(seed);
    const Outcome outcome = Play(sequence);
    frames += outcome.frames;
    if (!outcome.violation) continue;
    const Sequence shortest = shrink ? Shrink(sequence, outcome.violation->invariant) : sequence;
    const Outcome again = Play(shortest);
    const Violation& shown = again.violation ? *again.violation : *outcome.violation;
    found.push_back(shown.invariant + ": " + shown.detail + "\n  reproducer: " + ToText(shortest));
    std::cout << "seed " << seed << ": " << found.back() << std::endl;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "explorer: %llu sequences, %zu violations, %.1f sequences/s, %llu frames (seeds %llu to %llu)\n",
      static_cast<unsigned long long>(count), found.size(), count / seconds,
      static_cast<unsigned long long>(frames), static_cast<unsigned long long>(from),
      static_cast<unsigned long long>(to - 1));
  EXPECT_TRUE(found.empty()) << found.size() << " violations; the first:\n"
                             << (found.empty() ? "" : found.front());
}

INSTANTIATE_TEST_SUITE_P(, Explorer, ::testing::Range(0, kStretches));

}  // namespace
