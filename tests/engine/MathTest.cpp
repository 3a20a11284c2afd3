/*
 * Pins down the conventions of the math types: the axis directions, the order of Euler rotations,
 * the limits of stepping and interpolation, and the hex colour format. Results of rotation go
 * through a tolerance, while values that game code may compare for equality are checked exactly.
 */
#include <gtest/gtest.h>

#include "engine/Color.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

using engine::Color;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Compares axis by axis, so a failure shows which component is off; the tolerance is absolute.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST(MathTest, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0},    {0, 90, 0},    {30, 0, 0},    {0, 0, 45},
                           {10, 20, 30}, {350, 180, 5}, {80, 270, 300}};
  for (const Vector3 euler : cases) {
    SCOPED_TRACE(testing::Message() << euler);
    const Quaternion q = Quaternion::Euler(euler);
    // Compares rotations, not angles, because different angle triples can describe the same
    // rotation.
    EXPECT_TRUE(Quaternion::Euler(q.eulerAngles()) == q);
  }
  ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), {10, 20, 30});
  // A negative angle reads back as its positive equivalent: -10 becomes 350.
  ExpectNear(Quaternion::Euler(-10, 0, 0).eulerAngles(), {350, 0, 0});
}

TEST(MathTest, RotationsTurnVectorsAsExpected) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  ExpectNear(Quaternion::AngleAxis(90, Vector3::forward()) * Vector3::right(), Vector3::up());
  // z is applied first, then x, then y.
  const Quaternion composed =
      Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 0, 90);
  EXPECT_TRUE(Quaternion::Euler(90, 90, 90) == composed);
  ExpectNear(Quaternion::LookRotation(Vector3::right()) * Vector3::forward(), Vector3::right());
}

TEST(MathTest, RotateTowardsStepsAndLandsExactly) {
  const Quaternion from = Quaternion::identity();
  const Quaternion to = Quaternion::Euler(0, 90, 0);
  const Quaternion step = Quaternion::RotateTowards(from, to, 30);
  EXPECT_NEAR(Quaternion::Angle(from, step), 30, 1e-2);
  EXPECT_NEAR(Quaternion::Angle(step, to), 60, 1e-2);
  // Only 60 degrees remain and the step allows 100, so it has to stop on the target without
  // overshooting.
  EXPECT_TRUE(Quaternion::RotateTowards(step, to, 100) == to);
  EXPECT_NEAR(Quaternion::Slerp(from, to, 0.5f).eulerAngles().y, 45, 1e-3);
}

TEST(MathTest, MoveTowardsLandsExactlyOnTarget) {
  const Vector3 target{0, 0, 10};
  Vector3 p;
  int steps = 0;
  // The bound of 100 makes a step that never lands fail the count below instead of hanging the
  // test.
  while (!(p == target) && steps < 100) {
    p = Vector3::MoveTowards(p, target, 3);
    ++steps;
  }
  // z goes 3, 6, 9 and then takes the remaining 1, which makes four steps.
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(p.z, 10.0f);  // exactly, so game code may compare for equality
  EXPECT_EQ(Mathf::MoveTowards(1, 2, 5), 2.0f);
  EXPECT_EQ(Mathf::MoveTowards(1, -2, 0.5f), 0.5f);
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  // The factor 2 is clamped to 1, so the result stays at the end value.
  EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.0f);
}

TEST(MathTest, ColorsFromHex) {
  struct Case {
    const char* text;
    bool valid;
    Color expected;
  };
  // The leading # is optional, digits may be of either case, and eight digits carry alpha last: 80
  // is 128 of 255. Rows marked invalid leave the expected colour unused.
  const Case cases[] = {
      {"#FF0000", true, Color::red()},
      {"00ff00", true, Color::green()},
      {"#0000FF80", true, Color(0, 0, 1, 128 / 255.0f)},
      {"#FF00", false, {}},
      {"#GG0000", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = Color::FromHex(c.text);
    // An assertion that stops the test, since the next step dereferences the optional.
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(*parsed, c.expected);
    }
  }
  EXPECT_EQ(Color::FromBytes(255, 128, 0).ToHex(), "#FF8000");
}
