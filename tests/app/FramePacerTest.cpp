// The frame loop's schedule: late wake-ups made up, short waits not slept, a stall not made up
// at once.

#include "app/FramePacer.h"

#include <gtest/gtest.h>

namespace apptest {
namespace {

using app::FramePacer;
using namespace std::chrono_literals;

const FramePacer::Clock::time_point kPacerStart{};

TEST(FramePacerTest, AWakeUpLaterThanAskedIsMadeUpByTheNextFrame) {
  FramePacer pacer(kPacerStart);
  EXPECT_EQ(pacer.After(0.010, kPacerStart + 1ms), kPacerStart + 10ms);
  // The sleep lasted 5 ms longer: the next frame is still due 10 ms after the first.
  EXPECT_EQ(pacer.After(0.010, kPacerStart + 16ms), kPacerStart + 20ms);
  EXPECT_EQ(pacer.After(0.010, kPacerStart + 21ms), kPacerStart + 30ms);
}

TEST(FramePacerTest, AWaitUnderHalfAMillisecondIsLeftForALaterFrame) {
  // Frames of 0.4 ms (a headless game at 40 times real time): one sleep for every two frames,
  // to where the second is due, not a short sleep after each.
  FramePacer pacer(kPacerStart);
  EXPECT_EQ(pacer.After(0.0004, kPacerStart + 100us), std::nullopt);
  EXPECT_EQ(pacer.After(0.0004, kPacerStart + 200us), kPacerStart + 800us);
  EXPECT_EQ(pacer.After(0.0004, kPacerStart + 900us), std::nullopt);
  EXPECT_EQ(pacer.After(0.0004, kPacerStart + 1000us), kPacerStart + 1600us);
}

TEST(FramePacerTest, AStallIsMadeUpByAtMostFiftyMilliseconds) {
  FramePacer pacer(kPacerStart);
  const auto woke = kPacerStart + 2s;
  int unslept = 0;
  std::optional<FramePacer::Clock::time_point> until;
  while (!(until = pacer.After(0.010, woke)) && unslept < 100) ++unslept;
  // Frames that take no time: the first, then five of 10 ms, run at once.
  EXPECT_EQ(unslept, 6);
  EXPECT_EQ(until, woke + 10ms);
}

}  // namespace
}  // namespace apptest
