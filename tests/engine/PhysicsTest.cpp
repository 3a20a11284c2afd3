#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Counts the contacts its object reports, by the other object's tag.
class Contacts : public Component {
 public:
  int enters = 0;
  int exits = 0;
  std::vector<std::string> exitTags;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider& other) override {
    ++exits;
    exitTags.push_back(other.gameObject().tag);
  }
};

class Slide : public Component {
 public:
  float speed = 0;
  void Update(float dt) override { transform().Translate({0, 0, -speed * dt}); }
};

class PhysicsFixture : public EngineTest {
 protected:
  // The runner: stands still with a capsule and a body that applies no force.
  GameObject& MakeRunner() {
    GameObject& runner = GameObject::Create("Runner");
    auto& capsule = runner.AddComponent<CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.2f;
    auto& body = runner.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.constraints = RigidbodyConstraints::FreezeAll;
    runner.AddComponent<Contacts>();
    return runner;
  }
  // A trigger zone on the moving track, tile-sized, coming toward the runner.
  GameObject& MakeZone(const std::string& tag, float z) {
    GameObject& zone = GameObject::Create(tag + "Zone");
    zone.tag = tag;
    zone.transform().SetPosition({0, 0, z});
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {4, 3, 1};
    box.isTrigger = true;
    zone.AddComponent<Contacts>();
    zone.AddComponent<Slide>().speed = 3;
    return zone;
  }
};

}  // namespace

TEST_F(PhysicsFixture, MovingZonePastAStandingRunnerGivesOneEnterAndOneExit) {
  GameObject& runner = MakeRunner();
  GameObject& zone = MakeZone("NewVopros", 5);
  Frames(100, 1.0f / 30);  // 10 units of travel: passes from z 5 to z -5
  const auto& seen = *runner.GetComponent<Contacts>();
  EXPECT_EQ(seen.enters, 1);
  EXPECT_EQ(seen.exits, 1);
  EXPECT_EQ(seen.exitTags, (std::vector<std::string>{"NewVopros"}));
  const auto& zoneSeen = *zone.GetComponent<Contacts>();
  EXPECT_EQ(zoneSeen.enters, 1);
  EXPECT_EQ(zoneSeen.exits, 1);
  EXPECT_TRUE(runner.transform().position() == Vector3::zero());
}

TEST_F(PhysicsFixture, SolidCollidersWithoutABodyDoNotReportAndDeactivationIsSilent) {
  GameObject& runner = MakeRunner();
  GameObject& wall = GameObject::Create("Wall");  // solid, no body: no trigger pair
  wall.AddComponent<BoxCollider>();
  GameObject& zone = MakeZone("ProvR", 0);
  zone.GetComponent<Slide>()->speed = 0;
  Frames(1);
  auto& seen = *runner.GetComponent<Contacts>();
  EXPECT_EQ(seen.enters, 1);
  EXPECT_EQ(Physics::contactCount(), 1u);

  zone.SetActive(false);
  Frames(1);
  EXPECT_EQ(seen.exits, 0);  // leaving by deactivation reports nothing
  zone.SetActive(true);
  Frames(1);
  EXPECT_EQ(seen.enters, 2);
  Destroy(zone);
  Frames(2);
  EXPECT_EQ(seen.exits, 0);
  EXPECT_EQ(Physics::contactCount(), 0u);
}

TEST_F(EngineTest, ShapesOverlapByTheirGeometry) {
  GameObject& a = GameObject::Create("a");
  auto& sphere = a.AddComponent<SphereCollider>();
  GameObject& b = GameObject::Create("b");
  auto& box = b.AddComponent<BoxCollider>();
  GameObject& c = GameObject::Create("c");
  auto& capsule = c.AddComponent<CapsuleCollider>();
  capsule.direction = 2;  // lying along z, from z -1 to 1

  struct Case {
    Vector3 spherePos;
    bool touchesBox;
    bool touchesCapsule;
  };
  const Case cases[] = {
      {{0, 0, 0}, true, true},
      {{0.95f, 0, 0}, true, true},      // 0.45 from the box face, 0.95 from the capsule axis
      {{0.9f, 0.9f, 0}, false, false},  // near the box corner but outside the sphere's reach
      {{0, 0, 1.4f}, false, true},      // beyond the box, against the capsule's end cap (z 1)
      {{0, 0, 1.6f}, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.spherePos);
    a.transform().SetPosition(k.spherePos);
    EXPECT_EQ(sphere.Overlaps(box), k.touchesBox);
    EXPECT_EQ(capsule.Overlaps(sphere), k.touchesCapsule);
  }
  b.transform().SetLocalScale({4, 1, 1});
  a.transform().SetPosition({2.2f, 0, 0});
  EXPECT_TRUE(sphere.Overlaps(box));
  EXPECT_NEAR(box.bounds().extents.x, 2, 1e-5);
}

TEST_F(EngineTest, RigidBodyForcesGravityAndGround) {
  GameObject& ground = GameObject::Create("Ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().size = {10, 1, 10};

  GameObject& bird = GameObject::Create("Bird");
  bird.transform().SetPosition({0, 0.5f, 0});
  bird.AddComponent<BoxCollider>();
  auto& body = bird.AddComponent<Rigidbody>();
  body.constraints = RigidbodyConstraints::FreezeRotation;
  const float h = Time::fixedDeltaTime();
  Frames(30, h);
  EXPECT_NEAR(bird.transform().position().y, 0.5f, 1e-3);  // resting on the ground

  body.AddForce({0, 360, 0});  // one physics step of force: 360 x 1/60 = 6 up
  Frames(1, h);
  EXPECT_NEAR(body.velocity.y, 6.0f - 9.81f * h, 1e-3);
  EXPECT_GT(bird.transform().position().y, 0.55f);
  Frames(1, h);
  EXPECT_LT(body.velocity.y, 6.0f - 9.81f * h);  // no force left, gravity slows it

  body.velocity = {};
  body.AddForce({0, 2, 0}, ForceMode::Impulse);
  body.mass = 2;  // mass is read when the force is added
  Frames(1, h);
  EXPECT_NEAR(body.velocity.y, 2.0f - 9.81f * h, 1e-3);

  body.isKinematic = true;
  const Vector3 held = bird.transform().position();
  Frames(10, h);
  EXPECT_TRUE(bird.transform().position() == held);
}

// Counts the fixed steps it sees and the frames they come in.
class StepCounter : public Component {
 public:
  int steps = 0;
  float stepTime = 0;
  void FixedUpdate() override {
    ++steps;
    stepTime = Time::deltaTime();
  }
};

TEST_F(EngineTest, FixedStepsFollowTheGameTimeWhateverTheFrameRate) {
  struct Case {
    float dt;
    int frames;
    int steps;
  };
  // One second of game time is 60 steps at 30, 60 and 144 frames a second; a
  // long frame is made of several steps; a paused game makes none.
  const Case cases[] = {{1.0f / 30, 30, 60}, {1.0f / 60, 60, 60}, {1.0f / 144, 144, 60},
                        {1.0f / 3, 3, 60},   {1.0f / 144, 1, 0},  {1.0f / 144, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.dt);
    Engine::Reset();
    auto& counter = GameObject::Create("Counter").AddComponent<StepCounter>();
    Frames(1, 0);  // Start
    Frames(c.frames, c.dt);
    EXPECT_EQ(counter.steps, c.steps);
    if (c.steps > 0) {
      EXPECT_FLOAT_EQ(counter.stepTime, Time::fixedDeltaTime());
    }
    EXPECT_EQ(Time::fixedStepCount(), static_cast<std::uint64_t>(c.steps));
  }
  Engine::Reset();
  auto& counter = GameObject::Create("Counter").AddComponent<StepCounter>();
  Frames(1, 0);
  Time::SetTimeScale(0);
  Frames(10, 0.1f);
  EXPECT_EQ(counter.steps, 0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(PhysicsFixture, AZoneMovedInFixedStepsIsNeverJumpedOverByALongFrame) {
  // A thin zone at 10.8 units a second: a capped frame (1/3 s) carries it 3.6
  // units, more than zone and runner together, yet its steps see it pass.
  class FixedSlide : public Component {
   public:
    void FixedUpdate() override { transform().Translate({0, 0, -10.8f * Time::deltaTime()}); }
  };
  GameObject& runner = MakeRunner();
  GameObject& zone = MakeZone("ProvR", 2.0f);
  zone.GetComponent<Slide>()->speed = 0;
  zone.GetComponent<BoxCollider>()->size = {4, 3, 0.2f};
  zone.AddComponent<FixedSlide>();
  Frames(1, 0);
  Frames(2, Time::maximumDeltaTime());
  const auto& seen = *runner.GetComponent<Contacts>();
  EXPECT_EQ(seen.enters, 1);
  EXPECT_EQ(seen.exitTags, (std::vector<std::string>{"ProvR"}));
}
