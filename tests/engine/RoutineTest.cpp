/*
 * Checks coroutines run by components: when they resume, and what ends them. A routine runs at
 * once up to its first wait, and later parts run as Frames advances game time by 0.1 s a frame
 * unless told otherwise. Host writes a log line after its waits, so the log shows how far a
 * routine has come, while the Routines counts show whether finished, stopped or failed ones are
 * really gone.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Delay.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "engine/Time.h"

using namespace engine;
using enginetest::EngineTest;
using Journal = std::vector<std::string>;

namespace {

class Host : public Component {
 public:
  Journal log;
  // Polled by the condition in Steps; a test sets it between frames to let the routine finish.
  bool flag = false;

  // Passes through a timed wait, a one-frame wait and a condition in turn. The log size tells
  // which wait it is standing at: 1 for the seconds, 2 for the frame, 3 for the flag.
  Routine Steps() {
    log.push_back("begin");
    co_await WaitSeconds{0.5f};
    log.push_back("after 0.5");
    co_await NextFrame{};
    log.push_back("next frame");
    co_await WaitUntil{[this] { return flag; }};
    log.push_back("flag");
  }

  // Each instance starts its successor with a smaller count and then ends, so Again(3) logs tick
  // 3, tick 2, tick 1. A count of 1 or less logs one line and starts nothing.
  Routine Again(int left) {
    co_await WaitSeconds{0.1f};
    log.push_back("tick " + std::to_string(left));
    if (left > 1) {
      StartCoroutine(Again(left - 1));  // a fresh instance on the same component
    }
  }

  // Waits first, so the exception is raised on a resumption inside a frame and not in the
  // StartCoroutine call.
  Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
};

}  // namespace

TEST_F(EngineTest, RoutineWaitsScaledSecondsFramesAndConditions) {
  Host& host = GameObject::Create("host").AddComponent<Host>();
  host.StartCoroutine(host.Steps());
  EXPECT_EQ(host.log, (Journal{"begin"}));  // runs at once up to the first wait
  // Four frames make 0.4 s, still short of the 0.5 s wait.
  Frames(4);
  EXPECT_EQ(host.log.size(), 1u);
  Frames(1);  // 0.5 s of game time have passed
  EXPECT_EQ(host.log.back(), "after 0.5");
  Frames(1);
  EXPECT_EQ(host.log.back(), "next frame");
  // The flag is still false, so these frames must add nothing to the log.
  Frames(3);
  EXPECT_EQ(host.log.size(), 3u);
  host.flag = true;
  Frames(1);
  EXPECT_EQ(host.log.back(), "flag");
  EXPECT_EQ(Routines::CountFor(host), 0u);
}

TEST_F(EngineTest, WaitsStandStillAtTimeScaleZero) {
  Host& host = GameObject::Create("host").AddComponent<Host>();
  host.StartCoroutine(host.Steps());
  Time::SetTimeScale(0);
  Frames(20);
  EXPECT_EQ(host.log.size(), 1u);
  Time::SetTimeScale(1);
  // The 20 frames at scale zero counted for nothing: the full 0.5 s, five frames, is still needed.
  Frames(5);
  EXPECT_EQ(host.log.back(), "after 0.5");
}

TEST_F(EngineTest, WaitZeroSecondsMeansNextFrame) {
  struct Zero : Component {
    int steps = 0;
    Routine Run() {
      co_await WaitSeconds{0};
      ++steps;
    }
  };
  Zero& zero = GameObject::Create("z").AddComponent<Zero>();
  zero.StartCoroutine(zero.Run());
  // A wait of zero still suspends; the step must not run inside StartCoroutine.
  EXPECT_EQ(zero.steps, 0);
  Frames(1);
  EXPECT_EQ(zero.steps, 1);
}

// Started in a frame's update, a zero wait (or a next-frame wait, or a flow's
// Delay(0)) is not over in the same frame's routine phase: it resumes one frame on.
TEST_F(EngineTest, AZeroWaitStartedInUpdateResumesInTheNextFrame) {
  struct Starter : Component {
    // Frame numbers: the one in which the waits were started, then those in which each kind of
    // wait resumed.
    std::vector<std::uint64_t> started, seconds, frame, delay;
    void Update(float) override {
      // Starts the three waits in a single frame; later Updates leave them alone.
      if (!started.empty()) return;
      started.push_back(Time::frameCount());
      StartCoroutine(ZeroSeconds());
      StartCoroutine(OneFrame());
      StartFlow(ZeroDelay());
    }
    Routine ZeroSeconds() {
      co_await WaitSeconds{0};
      seconds.push_back(Time::frameCount());
    }
    Routine OneFrame() {
      co_await NextFrame{};
      frame.push_back(Time::frameCount());
    }
    Task<void> ZeroDelay() {
      co_await Delay(0);
      delay.push_back(Time::frameCount());
    }
  };
  Starter& starter = GameObject::Create("starter").AddComponent<Starter>();
  Frames(1);
  // Stops the test here if nothing was started, because started[0] is read below.
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_TRUE(starter.seconds.empty());
  EXPECT_TRUE(starter.frame.empty());
  EXPECT_TRUE(starter.delay.empty());
  // One frame more than needed, so a second resumption would show up as an extra entry.
  Frames(2);
  const std::vector<std::uint64_t> next{starter.started[0] + 1};
  EXPECT_EQ(starter.seconds, next);
  EXPECT_EQ(starter.frame, next);
  EXPECT_EQ(starter.delay, next);
}

TEST_F(EngineTest, RoutineRestartingItselfKeepsGoing) {
  Host& host = GameObject::Create("host").AddComponent<Host>();
  host.StartCoroutine(host.Again(3));
  // Three waits of 0.1 s fit with frames to spare, which also shows that the chain ends after tick
  // 1.
  Frames(5);
  EXPECT_EQ(host.log, (Journal{"tick 3", "tick 2", "tick 1"}));
}

TEST_F(EngineTest, RoutineEndsWithItsObjectAndOnDeactivation) {
  Host& host = GameObject::Create("host").AddComponent<Host>();
  host.StartCoroutine(host.Steps());
  host.gameObject().SetActive(false);
  // Twice the length of the pending wait, both while inactive and after reactivation, so a routine
  // that was merely paused would have logged its next line.
  Frames(10);
  host.gameObject().SetActive(true);
  Frames(10);
  EXPECT_EQ(host.log, (Journal{"begin"}));  // stopped, not paused
  EXPECT_EQ(Routines::Count(), 0u);

  // Starting on an inactive object is refused.
  host.gameObject().SetActive(false);
  // Id 0 reports that nothing was started.
  EXPECT_EQ(host.StartCoroutine(host.Steps()), 0u);
  EXPECT_TRUE(Log::Contains("inactive object \"host\""));
  host.gameObject().SetActive(true);

  // Disabling only the component does not stop it.
  host.log.clear();
  host.StartCoroutine(host.Steps());
  host.SetEnabled(false);
  Frames(5);
  EXPECT_EQ(host.log.back(), "after 0.5");

  // The routine is still alive here, waiting on the flag. The host goes away in the next frame, so
  // afterwards just the global count is read.
  Destroy(host.gameObject());
  Frames(1);
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(EngineTest, RoutineFailureIsLoggedAndEndsIt) {
  Host& host = GameObject::Create("host").AddComponent<Host>();
  host.StartCoroutine(host.Throws());
  Frames(2);
  // The exception does not escape from the tick; its text ends up in the log.
  EXPECT_TRUE(Log::Contains("Routine failed: boom"));
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(EngineTest, StopCoroutineStopsOnlyThatOne) {
  Host& host = GameObject::Create("host").AddComponent<Host>();
  const RoutineId first = host.StartCoroutine(host.Steps());
  host.StartCoroutine(host.Again(1));
  host.StopCoroutine(first);
  // Six frames would be enough for the first routine to log "after 0.5" had it not been stopped.
  Frames(6);
  EXPECT_EQ(host.log, (Journal{"begin", "tick 1"}));
}
