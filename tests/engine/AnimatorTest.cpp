/*
 * Drives animators through triggers, direct plays and the passing of time, and checks the state,
 * pose and history that result. A shared controller gives states with lengths, an automatic
 * follow-up and transitions; the panel's controller and an animator with none show the other two
 * set-ups. Triggers act at once, while timed changes need `Frames`, each frame being a step of 0.1
 * s.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Animator.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Ride comes first and is the state an animator starts in. Jump names Ride as the state to go to
// when its 0.5 s are over; Bad Finish names none and so holds at its end. The crash transition
// applies from any state.
std::shared_ptr<AnimatorController> RunnerController() {
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Ride", 1.0f)
      .AddState("Jump", 0.5f, "Ride")
      .AddState("Bad Finish", 2.0f)
      .AddTransition("Ride", "jump", "Jump")
      .AddAnyStateTransition("crash", "Bad Finish");
  return c;
}

}  // namespace

TEST_F(EngineTest, TriggersTakeTransitionsAndUnknownOnesChangeNothing) {
  auto& animator = GameObject::Create("Runner").AddComponent<Animator>(RunnerController());
  EXPECT_EQ(animator.currentState(), "Ride");

  animator.SetTrigger("jump");
  EXPECT_EQ(animator.currentState(), "Jump");
  animator.SetTrigger("jump");  // no transition from Jump: dropped, not kept
  animator.SetTrigger("Menu");  // not known at all
  EXPECT_EQ(animator.currentState(), "Jump");
  Frames(5);  // 0.5 s: Jump ends and goes on to Ride
  EXPECT_EQ(animator.currentState(), "Ride");
  Frames(20);
  EXPECT_EQ(animator.currentState(), "Ride");  // the dropped "jump" did not fire later

  animator.SetTrigger("crash");
  EXPECT_EQ(animator.currentState(), "Bad Finish");
  // Counts what was asked for, not what took effect: the second jump was dropped and is counted
  // all the same.
  EXPECT_EQ(animator.TriggerCount("jump"), 2);
  EXPECT_EQ(animator.TriggerCount("Menu"), 1);
  EXPECT_EQ(animator.lastTrigger(), "crash");
}

TEST_F(EngineTest, PlayJumpsToAStateAndNormalizedTimeAdvances) {
  auto& animator = GameObject::Create("Runner").AddComponent<Animator>(RunnerController());
  Frames(1);
  animator.Play("Bad Finish");
  EXPECT_EQ(animator.currentState(), "Bad Finish");
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
  Frames(5);
  // Five steps of 0.1 s in a state of 2 s: 0.5 / 2 = 0.25. The 20 that follow bring it to 2.5 s,
  // past the end.
  EXPECT_NEAR(animator.normalizedTime(), 0.25f, 1e-5);
  Frames(20);
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 1.0f);  // holds at its end

  animator.Play("Fly");  // no such state
  EXPECT_EQ(animator.currentState(), "Bad Finish");
  EXPECT_TRUE(Log::Contains("no state \"Fly\""));

  using Kind = Animator::Entry::Kind;
  std::vector<std::pair<Kind, std::string>> seen;
  for (const auto& e : animator.history()) {
    seen.emplace_back(e.kind, e.name);
  }
  // A play is recorded as a request first and then by its outcome, entered or ignored. The frames
  // in between add no entries.
  const std::vector<std::pair<Kind, std::string>> expected{
      {Kind::Entered, "Ride"}, {Kind::Play, "Bad Finish"}, {Kind::Entered, "Bad Finish"},
      {Kind::Play, "Fly"},     {Kind::Ignored, "Fly"},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(EngineTest, PanelFadesInOnItsOnTrigger) {
  auto& panel = GameObject::Create("Panel").AddComponent<Animator>(AnimatorController::Panel(0.4f));
  EXPECT_FALSE(panel.pose().visible);
  std::vector<std::string> entered;
  panel.stateEntered += [&](const std::string& s) { entered.push_back(s); };
  panel.SetTrigger("on");
  Frames(1);  // Start, then a 0.1 s step
  Frames(1);
  const AnimatorPose midway = panel.pose();
  EXPECT_TRUE(midway.visible);
  EXPECT_GT(midway.alpha, 0.0f);
  EXPECT_LT(midway.alpha, 1.0f);
  // Half a second more, longer than the 0.4 s fade, so alpha has reached 1.
  Frames(5);
  EXPECT_FLOAT_EQ(panel.pose().alpha, 1.0f);
  panel.SetTrigger("off");
  Frames(5);
  EXPECT_FALSE(panel.pose().visible);
  EXPECT_EQ(entered, (std::vector<std::string>{"On", "Off"}));
}

TEST_F(EngineTest, AnimatorWithoutControllerRecordsEverything) {
  auto& animator = GameObject::Create("Camera").AddComponent<Animator>();
  animator.SetTrigger("Menu");
  animator.Play("MainCameraBlaBla");
  // With no controller there is no list of states to check against, so any name played becomes the
  // current state.
  EXPECT_EQ(animator.currentState(), "MainCameraBlaBla");
  EXPECT_EQ(animator.TriggerCount("Menu"), 1);
}
