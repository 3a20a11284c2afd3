/*
 * Steps the runner's birds, jump zones and look camera through frames of chosen length and
 * measures positions, velocities and animator calls. Jumping birds pick a velocity by the waypoint
 * they head for and write it into the shared Stats, from which the plain birds take their speed.
 * The K jump is a force consumed by a fixed physics step, so it is tested apart from the frame
 * rate. Components need a first frame before they have fetched their bodies, which is why several
 * tests step once before feeding input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "runner/AIMoveFirstBird.h"
#include "runner/AIMoveSecondBird.h"
#include "runner/ARjump.h"
#include "runner/AnimBirdController.h"
#include "runner/JumpFirst.h"
#include "runner/JumpSecond.h"
#include "runner/JumpTrigger.h"
#include "runner/LookCamera.h"
#include "tests/game/ShowcaseFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class BirdsTest : public showcasetest::ShowcaseTest {
 protected:
  // A course whose first `atStart` waypoints sit where the bird starts (each is
  // reached in one frame), then waypoints far along +x.
  std::vector<engine::Transform*> Course(int atStart, int total, Vector3 start = {}) {
    // Course(2, 4) gives two points at the start and two at x = 102 and 103. Far points cannot be
    // reached within the few frames of a test, so the bird keeps heading for the first of them.
    std::vector<engine::Transform*> course;
    for (int i = 0; i < total; ++i) {
      auto& point = GameObject::Create("WayPoint" + std::to_string(i));
      point.transform().SetPosition(i < atStart ? start : start + Vector3{100.0f + i, 0, 0});
      course.push_back(&point.transform());
    }
    return course;
  }

  template <class Bird>
  Bird& MakeBird(const char* name, const std::vector<engine::Transform*>& course, Vector3 start = {}) {
    auto& object = GameObject::Create(name);
    // The object is placed before the component is added, and the course is set after it but
    // before the first frame, in which the bird needs it.
    object.transform().SetPosition(start);
    auto& bird = object.AddComponent<Bird>();
    bird.WayPoints = course;
    return bird;
  }

  // Distance moved in one frame of dt.
  static float MovedInOneFrame(engine::Component& bird, float dt) {
    // Copied before the tick, so the comparison is not made with the moved position. On a straight
    // path the distance divided by dt is the speed.
    const Vector3 before = bird.transform().position();
    engine::Engine::Tick(dt);
    return Vector3::Distance(before, bird.transform().position());
  }
};

struct SegmentCase {
  bool second;     // JumpSecond, else JumpFirst
  // Also the number of frames needed to get there, since each waypoint at the start takes one
  // frame.
  int heading;     // waypoint index the bird heads for
  float expected;  // units per second
};

// For heading 2, two frames use up the two points at the start, count is then 2, and the next
// frame must move JumpFirst by 3.5 x 0.1 = 0.35 units. The rows take the slow and the fast
// waypoints of both birds, with several of them next to a change of speed.
TEST_F(BirdsTest, JumpingBirdsRunFastOnlyTowardTheirJumpWayPoints) {
  const SegmentCase cases[] = {
      {false, 0, 0.95f}, {false, 1, 0.95f},  {false, 2, 3.5f},  {false, 3, 3.5f},   {false, 4, 0.95f},
      {false, 21, 3.5f}, {false, 24, 0.95f}, {false, 38, 3.5f}, {false, 39, 0.95f}, {true, 2, 3.26f},
      {true, 4, 0.71f},  {true, 5, 3.26f},   {true, 6, 3.26f},  {true, 7, 0.71f},   {true, 27, 3.26f},
      {true, 28, 0.71f}, {true, 30, 0.71f},
  };
  for (const auto& c : cases) {
    showcasetest::FreshLaunch();
    const float dt = 0.1f;
    engine::Component* bird = nullptr;
    if (c.second) {
      // Two points more than the heading leave far targets ahead, so the bird is not finished when
      // it is measured.
      bird = &MakeBird<runner::JumpSecond>("Bird", Course(c.heading, c.heading + 2));
    } else {
      bird = &MakeBird<runner::JumpFirst>("Bird", Course(c.heading, c.heading + 2));
    }
    Frames(c.heading, dt);  // one waypoint reached per frame
    // The two bird types are handled through a common component pointer, so the waypoint count has
    // to be reached by a cast.
    auto* follower = dynamic_cast<runner::WaypointFollower*>(bird);
    ASSERT_EQ(follower->count(), c.heading);
    EXPECT_NEAR(MovedInOneFrame(*bird, dt), c.expected * dt, 1e-4f)
        << (c.second ? "JumpSecond" : "JumpFirst") << " heading for " << c.heading;
  }
}

// Both birds write the same values, 0.45 for a slow segment and 3.0 for a fast one. The speeds
// measured in the test above lie 0.5 higher for JumpFirst and 0.26 higher for JumpSecond.
TEST_F(BirdsTest, JumpingBirdsWriteTheirSegmentVelocityIntoStats) {
  MakeBird<runner::JumpFirst>("First", Course(2, 4));
  MakeBird<runner::JumpSecond>("Second", Course(2, 4));
  Frames(1);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocityFirstBird, 0.45f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.45f);
  Frames(2);  // now heading for waypoint 2
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocityFirstBird, 3.0f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 3.0f);
}

// The plain bird has no jump segments of its own. Two frames take the jumper past its two points
// at the start, and in the third it heads for waypoint 2, so the plain bird's step grows from
// 0.095 to 0.35 units.
TEST_F(BirdsTest, PlainBirdFollowsTheJumpingBirdsCurrentSpeed) {
  const float dt = 0.1f;
  MakeBird<runner::JumpFirst>("Jumper", Course(2, 5));
  auto& plain = MakeBird<runner::AIMoveFirstBird>("Decor", Course(0, 1, {0, 10, 0}), {0, 10, 0});
  // Moved far out, so that the plain bird cannot reach its only waypoint while it is measured.
  plain.WayPoints.front()->SetPosition({500, 10, 0});
  EXPECT_NEAR(MovedInOneFrame(plain, dt), 0.95f * dt, 1e-4f);  // jumper heads for 0: slow
  Frames(1);
  EXPECT_NEAR(MovedInOneFrame(plain, dt), 3.5f * dt, 1e-4f);  // jumper heads for 2: fast
}

// No jumper is present to write into Stats, so the starting values count: 0.095 units for the
// first bird and 0.075 for the second in a frame of 0.1 seconds.
TEST_F(BirdsTest, PlainBirdsAloneFlyAtTheInitialSpeeds) {
  const float dt = 0.1f;
  auto& first = MakeBird<runner::AIMoveFirstBird>("First", Course(0, 1));
  auto& second = MakeBird<runner::AIMoveSecondBird>("Second", Course(0, 1, {0, 5, 0}), {0, 5, 0});
  const Vector3 firstStart = first.transform().position();
  const Vector3 secondStart = second.transform().position();
  Frames(1, dt);
  EXPECT_NEAR(Vector3::Distance(firstStart, first.transform().position()), 0.95f * dt, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(secondStart, second.transform().position()), 0.75f * dt, 1e-4f);
}

TEST_F(BirdsTest, NothingMovesWhileNotReadyButJumpersStillWriteTheirVelocity) {
  runner::Stats::isReady = false;
  // 42 is a marker that no bird writes, so finding 0.45 afterwards proves that the jumpers ran
  // although they did not move.
  runner::Stats::MovementVelocityFirstBird = 42.0f;
  runner::Stats::MovementVelocitySecondBird = 42.0f;
  std::vector<engine::Component*> birds{&MakeBird<runner::JumpFirst>("A", Course(0, 3)),
                                        &MakeBird<runner::JumpSecond>("B", Course(0, 3)),
                                        &MakeBird<runner::AIMoveFirstBird>("C", Course(0, 3)),
                                        &MakeBird<runner::AIMoveSecondBird>("D", Course(0, 3))};
  Frames(5);
  for (auto* bird : birds) {
    EXPECT_EQ(bird->transform().position(), Vector3{}) << bird->gameObject().name;
    EXPECT_EQ(dynamic_cast<runner::WaypointFollower*>(bird)->count(), 0);
  }
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocityFirstBird, 0.45f);
  EXPECT_FLOAT_EQ(runner::Stats::MovementVelocitySecondBird, 0.45f);
}

// The three points lie at 0.05, 0.10 and 0.15, which takes well under a second at this speed. The
// exact comparison with the last point shows that the bird lands on it without overshooting, and
// the extra second shows that it stays there.
TEST_F(BirdsTest, BirdStopsForGoodAtTheEndOfItsCourse) {
  auto& bird = MakeBird<runner::AIMoveFirstBird>("Bird", Course(0, 0));
  for (int i = 0; i < 3; ++i) {
    auto& point = GameObject::Create("P" + std::to_string(i));
    point.transform().SetPosition({0.05f * (i + 1), 0, 0});
    bird.WayPoints.push_back(&point.transform());
  }
  RunFor(2.0f);
  EXPECT_EQ(bird.count(), 3);
  EXPECT_TRUE(bird.finished());
  EXPECT_EQ(bird.transform().position(), (Vector3{0.15f, 0, 0}));
  RunFor(1.0f);
  EXPECT_EQ(bird.transform().position(), (Vector3{0.15f, 0, 0}));

  // An empty course must neither move the bird nor fail.
  auto& idle = MakeBird<runner::JumpFirst>("NoCourse", {});
  Frames(3);
  EXPECT_EQ(idle.transform().position(), Vector3{});
}

TEST_F(BirdsTest, TurnsByTheRatePlusHalfADegreeEachFrame) {
  auto& bird = MakeBird<runner::AIMoveFirstBird>("Bird", Course(0, 1));
  // A quarter turn away, so neither of the two small steps comes near the target and gets cut
  // short.
  bird.WayPoints.front()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  Frames(1, 0.1f);  // 0.1 x 15 + 0.5
  EXPECT_NEAR(engine::Quaternion::Angle(engine::Quaternion::identity(), bird.transform().rotation()), 2.0f,
              1e-2f);
  Frames(1, 0.0f);  // a zero-length frame still turns by the half degree
  EXPECT_NEAR(engine::Quaternion::Angle(engine::Quaternion::identity(), bird.transform().rotation()), 2.5f,
              1e-2f);
}

// The force set by a press is still pending when that frame ends, and the first fixed step of a
// later frame turns it into velocity. Holding the key adds nothing; only a release followed by a
// new press sets the force again.
TEST_F(BirdsTest, EachKPressGivesOneUpwardForceOf360ActingForOnePhysicsStep) {
  auto& object = GameObject::Create("Jumper");
  auto& body = object.AddComponent<engine::Rigidbody>();
  // Without gravity the velocity can only come from the jump force, so it has to stay constant
  // afterwards.
  body.useGravity = false;
  auto& bird = object.AddComponent<runner::JumpSecond>();
  Frames(1);  // Start fetched the body
  ASSERT_EQ(bird.rigidbody(), &body);

  engine::Input::FeedKey(engine::Key::K, true);
  Frames(1);
  EXPECT_FLOAT_EQ(body.pendingAcceleration().y, 360.0f);
  EXPECT_FLOAT_EQ(body.pendingAcceleration().x, 0.0f);
  const float step = engine::Time::fixedDeltaTime();
  // This frame is longer than one fixed step. If the force lasted for the whole frame, the
  // velocity would be a multiple of 360 x step.
  Frames(1, 0.1f);  // still held: the press's force acts in the first fixed step only, no new one
  EXPECT_FLOAT_EQ(body.pendingAcceleration().y, 0.0f);
  EXPECT_NEAR(body.velocity.y, 360.0f * step, 1e-3f);
  Frames(3);
  EXPECT_NEAR(body.velocity.y, 360.0f * step, 1e-3f);

  engine::Input::FeedKey(engine::Key::K, false);
  Frames(1);
  engine::Input::FeedKey(engine::Key::K, true);
  Frames(1);
  EXPECT_FLOAT_EQ(body.pendingAcceleration().y, 360.0f);
}

// The highest point its object reaches, seen at every physics step.
class Peak : public engine::Component {
 public:
  // Starts far below any real height, so the first physics step replaces it.
  float top = -1e9f;
  // Sampled per physics step and not per frame, otherwise long frames could miss the top of the
  // flight.
  void FixedUpdate() override { top = std::max(top, transform().position().y); }
};

// The bird's rise over the ground after one K press, with frames of `dt`
// (and every `longEvery`-th frame a long one of the engine's cap).
float KJumpRise(float dt, int longEvery = 0) {
  // Also starts the clock anew, which the loop below relies on when it runs until 3 seconds.
  showcasetest::FreshLaunch();
  auto& ground = GameObject::Create("Ground");
  // A box of height 1 centred at -0.5 has its top face at y = 0.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().size = {10, 1, 10};
  auto& object = GameObject::Create("Jumper");
  object.transform().SetPosition({0, 0.5f, 0});
  object.AddComponent<engine::BoxCollider>();
  // The box must not tip over, since a turned box would rest at a different height.
  object.AddComponent<engine::Rigidbody>().constraints = engine::RigidbodyConstraints::FreezeRotation;
  object.AddComponent<runner::JumpSecond>();
  for (int i = 0; i < 10; ++i) engine::Engine::Tick(dt);  // settles on the ground
  // The rise is measured from the settled height, not from the height at which the object was
  // placed.
  const float ground0 = object.transform().position().y;
  // Added after settling, so the peak covers the jump alone.
  auto& peak = object.AddComponent<Peak>();
  engine::Input::FeedKey(engine::Key::K, true);
  // Bounded by engine time and not by a number of frames, so that runs with different frame
  // lengths cover the same flight.
  for (int frame = 1; engine::Time::time() < 3.0f; ++frame) {
    // With longEvery 7, frames 7, 14 and so on are long. The check for zero comes first and keeps
    // the remainder from dividing by zero.
    engine::Engine::Tick(longEvery > 0 && frame % longEvery == 0 ? engine::Time::maximumDeltaTime() : dt);
  }
  engine::Input::FeedKey(engine::Key::K, false);
  return peak.top - ground0;
}

TEST_F(BirdsTest, TheKJumpRisesTheSameAtAnyFrameRate) {
  // v = 360 x 1/60 = 6 units per second up: a rise of about v^2 / 2g = 1.83.
  const float at60 = KJumpRise(1.0f / 60.0f);
  // The wide tolerance allows for the fixed steps, which only approximate the formula. The
  // comparisons between frame rates below are much tighter.
  EXPECT_NEAR(at60, 1.83f, 0.05f);
  struct Case {
    float dt;
    int longEvery;
  };
  // The last row mixes short frames with long ones, so the number of physics steps per frame
  // varies within one flight.
  const Case cases[] = {{1.0f / 30.0f, 0}, {1.0f / 144.0f, 0}, {1.0f / 20.0f, 0}, {1.0f / 144.0f, 7}};
  for (const Case& c : cases) {
    // The same physics steps at any frame rate: the same flight.
    EXPECT_NEAR(KJumpRise(c.dt, c.longEvery), at60, 1e-4f)
        << 1.0f / c.dt << " fps, long every " << c.longEvery;
  }
}

// The missing body leaves rigidbody() null. The press must then pass silently, which the empty log
// confirms.
TEST_F(BirdsTest, JumpSecondWithoutARigidBodyIgnoresTheKey) {
  auto& bird = MakeBird<runner::JumpSecond>("Jumper", Course(0, 1));
  Frames(1);
  engine::Input::FeedKey(engine::Key::K, true);
  Frames(2);
  EXPECT_EQ(bird.rigidbody(), nullptr);
  EXPECT_TRUE(engine::Log::Lines().empty());
}

// A zone that stands still and a mover with a rigid body that enters it.
struct ZoneCase {
  bool arJump;  // ARjump on the zone's object, else JumpTrigger
  std::string moverTag;
  bool jumps;
};

// JumpTrigger plays the jump whatever the tag, while ARjump wants exactly "Jump": "jump" in lower
// case is refused. The mover starts 10 units away, so the jump cannot play before it is moved into
// the zone.
TEST_F(BirdsTest, JumpTriggerReactsToEveryZoneAndARjumpOnlyToJumpTags) {
  const ZoneCase cases[] = {
      {false, "Untagged", true}, {false, "Prep", true},     {false, "Jump", true}, {true, "Jump", true},
      {true, "Prep", false},     {true, "Untagged", false}, {true, "jump", false},
  };
  for (const auto& c : cases) {
    showcasetest::FreshLaunch();
    auto& zone = GameObject::Create("Zone");
    auto& zoneCollider = zone.AddComponent<engine::BoxCollider>();
    zoneCollider.isTrigger = true;
    auto& animator = AnimatorOn(zone);
    if (c.arJump) {
      zone.AddComponent<runner::ARjump>();
    } else {
      zone.AddComponent<runner::JumpTrigger>();
    }
    auto& mover = GameObject::Create("Mover");
    mover.tag = c.moverTag;
    mover.transform().SetPosition({10, 0, 0});
    mover.AddComponent<engine::BoxCollider>();
    // Kinematic, so that gravity does not move it and the test alone decides when it enters.
    mover.AddComponent<engine::Rigidbody>().isKinematic = true;
    Frames(2);
    EXPECT_FALSE(Played(animator, "Jump"));
    mover.transform().SetPosition({0.2f, 0, 0});
    Frames(1);
    EXPECT_EQ(Played(animator, "Jump"), c.jumps)
        << (c.arJump ? "ARjump" : "JumpTrigger") << " / " << c.moverTag;
    Frames(3);  // staying inside does not play it again
    // The count tells a single entry from a jump replayed while the mover stays inside, which
    // Played would not.
    EXPECT_EQ(PlayCount(animator, "Jump"), c.jumps ? 1 : 0);
  }
}

// The operations are called through member function pointers, so one loop covers the whole panel.
// Each must fire the trigger of its own name exactly once, and the count would reveal two
// operations sharing a trigger.
TEST_F(BirdsTest, AnimBirdControllerFiresOneTriggerPerOperation) {
  auto& object = GameObject::Create("Zumi");
  auto& animator = AnimatorOn(object);
  auto& panel = object.AddComponent<runner::AnimBirdController>();
  panel.ZumiBird = &animator;
  using Op = void (runner::AnimBirdController::*)();
  const std::pair<Op, const char*> ops[] = {
      {&runner::AnimBirdController::PeaceOn, "PeaceOn"}, {&runner::AnimBirdController::PeaceOff, "PeaceOff"},
      {&runner::AnimBirdController::DriveOn, "DriveOn"}, {&runner::AnimBirdController::DriveOff, "DriveOff"},
      {&runner::AnimBirdController::JumpOn, "JumpOn"},   {&runner::AnimBirdController::JumpOff, "JumpOff"},
      {&runner::AnimBirdController::CrashOn, "CrashOn"}, {&runner::AnimBirdController::CrashOff, "CrashOff"},
      {&runner::AnimBirdController::TurnOn, "TurnOn"},   {&runner::AnimBirdController::TurnOff, "TurnOff"},
  };
  for (const auto& [op, trigger] : ops) {
    (panel.*op)();
    EXPECT_EQ(animator.lastTrigger(), trigger);
    EXPECT_EQ(animator.TriggerCount(trigger), 1);
  }
  panel.ZumiBird = nullptr;
  panel.JumpOn();  // nothing to drive: nothing happens
}

// Sets up a camera and steps one frame, so the look component has started before any input
// arrives.
class LookCameraTest : public showcasetest::ShowcaseTest {
 protected:
  void SetUp() override {
    ShowcaseTest::SetUp();
    camera = &GameObject::Create("Camera");
    look = &camera->AddComponent<runner::LookCamera>();
    Frames(1);
  }
  // Moves the mouse by window pixels (y down) and steps one frame.
  void Drag(float dx, float dy) {
    // Fed before the step, so that this very frame sees the motion.
    engine::Input::FeedMouseMotion(dx, dy);
    Frames(1);
  }
  GameObject* camera = nullptr;
  runner::LookCamera* look = nullptr;
};

TEST_F(LookCameraTest, MouseDoesNothingWithoutTheRightButton) {
  Drag(300, -300);
  EXPECT_EQ(camera->transform().localRotation(), engine::Quaternion::identity());
  EXPECT_FLOAT_EQ(look->tilt(), 0.0f);
}

// Ten pixels make one axis unit and one unit turns by 5 degrees, so 20 pixels give 10 degrees of
// yaw. Window y points down, so -4 pixels are 0.4 up and a tilt of 2, which reads as an x angle of
// 360 - 2 = 358. The tilt is limited to 89.5 degrees either way, and the yaw must survive tilting.
TEST_F(LookCameraTest, DraggingTurnsAndTiltsAndTheTiltStopsShortOfVertical) {
  // Stays pressed for the whole test, since motion without this button is ignored.
  engine::Input::FeedMouseButton(1, true);
  Drag(20, 0);  // "Mouse X" = 2: 10 degrees of yaw
  EXPECT_NEAR(camera->transform().localEulerAngles().y, 10.0f, 1e-3f);
  Drag(0, -4);  // "Mouse Y" = 0.4 up: tilt 2, x angle -2
  EXPECT_FLOAT_EQ(look->tilt(), 2.0f);
  EXPECT_NEAR(camera->transform().localEulerAngles().x, 358.0f, 1e-3f);
  EXPECT_NEAR(camera->transform().localEulerAngles().y, 10.0f, 1e-3f);

  Drag(0, -100000);  // far up
  EXPECT_FLOAT_EQ(look->tilt(), 89.5f);
  EXPECT_NEAR(camera->transform().localEulerAngles().x, 360.0f - 89.5f, 1e-2f);
  Drag(0, 200000);  // far down
  EXPECT_FLOAT_EQ(look->tilt(), -89.5f);
  EXPECT_NEAR(camera->transform().localEulerAngles().x, 89.5f, 1e-2f);
}

// The pin is applied again in each frame while U is held, so a position set in between is
// overwritten. Releasing the key does not restore the old place; it only lets later changes stand.
TEST_F(LookCameraTest, HoldingUPinsTheCameraHigh) {
  camera->transform().SetLocalPosition({1, 2, 3});
  engine::Input::FeedKey(engine::Key::U, true);
  Frames(1);
  EXPECT_EQ(camera->transform().localPosition(), (Vector3{0, 3500, 0}));
  camera->transform().SetLocalPosition({5, 5, 5});
  Frames(1);  // every frame while held
  EXPECT_EQ(camera->transform().localPosition(), (Vector3{0, 3500, 0}));
  engine::Input::FeedKey(engine::Key::U, false);
  Frames(1);
  EXPECT_EQ(camera->transform().localPosition(), (Vector3{0, 3500, 0}));
  camera->transform().SetLocalPosition({5, 5, 5});
  Frames(1);
  EXPECT_EQ(camera->transform().localPosition(), (Vector3{5, 5, 5}));
}

TEST_F(LookCameraTest, RigidBodyOnTheCameraGetsItsRotationFrozen) {
  auto& other = GameObject::Create("PhysicsCamera");
  auto& body = other.AddComponent<engine::Rigidbody>();
  other.AddComponent<runner::LookCamera>();
  // Still clear right after the component is added, so the freeze happens in the first frame.
  EXPECT_EQ(body.constraints & engine::RigidbodyConstraints::FreezeRotation, 0u);
  Frames(1);
  // Masked before comparing, so other constraint bits do not matter, and compared with the full
  // mask, so freezing only some of the axes would fail.
  EXPECT_EQ(body.constraints & engine::RigidbodyConstraints::FreezeRotation,
            static_cast<unsigned>(engine::RigidbodyConstraints::FreezeRotation));
}

}  // namespace
