/*
 * Checks the running score and the component that draws random numbers. The score tests add pairs
 * of time and coefficient and compare the whole-number total, and one table test calls RangeFor
 * directly. The fixture tests tick the engine frame by frame and read the number the component
 * holds after each tick. Their draws repeat from run to run because SetUp seeds the generator
 * after resetting the engine.
 */
#include "runner/RandomChislo.h"
#include "runner/Score.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using runner::Score;

TEST(Score, FreshAndResetScoresAreZero) {
  Score score;
  EXPECT_EQ(score.GetTotalScore(), 0);
  score.AddScore(12.0f, 4.9f);
  // A total still at 0 here would let the reset check below pass without proving anything, so the
  // test stops instead.
  ASSERT_NE(score.GetTotalScore(), 0);
  score.ResetScore();
  EXPECT_EQ(score.GetTotalScore(), 0);
}

TEST(Score, AddsTimeTimesCoefficientAndCutsTheFraction) {
  struct Case {
    std::vector<std::pair<float, float>> answers;  // (time left, coefficient)
    int total;
  };
  // Only the total is cut, not each answer: four answers of 0.3 sum to 1.2 and give 1, while
  // cutting each one first would give 0.
  const Case cases[] = {
      {{{14.0f, 5.0f}}, 70},
      {{{0.0f, 5.0f}}, 0},                    // the countdown ran out: nothing earned
      {{{10.5f, 4.8f}}, 50},                  // 50.4
      {{{10.5f, 4.8f}, {10.5f, 4.8f}}, 100},  // 100.8: fractions carry over
      {{{99.99f, 1.0f}}, 99},
      {{{13.97f, 1.0f}}, 13},
      {{{0.3f, 1.0f}, {0.3f, 1.0f}, {0.3f, 1.0f}, {0.3f, 1.0f}}, 1},
      {{{-2.5f, 1.0f}}, -2},  // toward zero, not down
  };
  for (const Case& c : cases) {
    Score score;
    for (const auto& [time, x] : c.answers) score.AddScore(time, x);
    EXPECT_EQ(score.GetTotalScore(), c.total) << c.answers.size() << " answers";
  }
}

// The cut turns a tiny rounding error into a whole point, so widening the sum to double would
// change this total from 2 to 3.
TEST(Score, SumsInSinglePrecision) {
  // Thirty answers of 0.1 point add up to 2.9999993 in float (3.00000004 in double).
  Score score;
  for (int i = 0; i < 30; ++i) score.AddScore(0.1f, 1.0f);
  EXPECT_EQ(score.GetTotalScore(), 2);
}

// Converting an infinite or NaN float to int is undefined in C++, so both need handling before the
// cut: too large gives the largest int, NaN gives 0.
TEST(Score, HugeOrBrokenValuesStayInRange) {
  Score huge;
  huge.AddScore(std::numeric_limits<float>::max(), 2.0f);  // +inf
  EXPECT_EQ(huge.GetTotalScore(), std::numeric_limits<int>::max());
  Score broken;
  broken.AddScore(std::numeric_limits<float>::quiet_NaN(), 5.0f);
  EXPECT_EQ(broken.GetTotalScore(), 0);
}

// From 3 digits on, n draws from 10^(n-1)-1 to 10^n-1, so 5 gives 9999 to 99999. Below that, 0 and
// 1 share a range and 2 keeps the low end of 9. Ten digits would no longer fit an int.
TEST(RandomChislo, RangesByNumberOfDigits) {
  struct Case {
    int digits;
    bool draws;
    int lowest, highest;
  };
  const Case cases[] = {{-1, false, 0, 0},
                        {0, true, 9, 99},
                        {1, true, 9, 99},
                        {2, true, 9, 999},
                        {3, true, 99, 999},
                        {4, true, 999, 9999},
                        {5, true, 9999, 99999},
                        {6, true, 99999, 999999},
                        {7, true, 999999, 9999999},
                        {8, true, 9999999, 99999999},
                        {9, true, 99999999, 999999999},
                        {10, false, 0, 0}};
  for (const Case& c : cases) {
    int lowest = 0, highest = 0;
    EXPECT_EQ(runner::RandomChislo::RangeFor(c.digits, lowest, highest), c.draws) << c.digits;
    if (c.draws) {
      EXPECT_EQ(lowest, c.lowest) << c.digits;
      EXPECT_EQ(highest, c.highest) << c.digits;
    }
  }
}

class RandomChisloTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Random::Seed(77);
    object = &engine::GameObject::Create("Chislo");
    chislo = &object->AddComponent<runner::RandomChislo>();
    chislo->lenghtOfScore = 5;  // Start sets it back to 0
    // This first frame runs Start but is shorter than the 0.1 s between draws, so Rand is still 0
    // when a test begins.
    engine::Engine::Tick(0.01f);
  }
  void TearDown() override { engine::Engine::Reset(); }

  // The numbers drawn over that many frames of 0.1 s (one draw each).
  std::vector<int> Draws(int frames) {
    std::vector<int> seen;
    for (int i = 0; i < frames; ++i) {
      engine::Engine::Tick(0.1f);
      seen.push_back(chislo->Chislo());
    }
    return seen;
  }

  engine::GameObject* object = nullptr;
  runner::RandomChislo* chislo = nullptr;
};

// Both ends of the range have to turn up. A uniform draw over 91 values misses a given end in 200
// tries about one time in nine, so this relies on the fixed seed.
TEST_F(RandomChisloTest, StartsAtTwoDigitsAndDrawsTenTimesASecond) {
  EXPECT_EQ(chislo->lenghtOfScore, 0);
  EXPECT_EQ(chislo->Rand, 0);  // nothing drawn before 0.1 s have passed
  const auto seen = Draws(200);
  for (int value : seen) {
    EXPECT_GE(value, 9);
    EXPECT_LE(value, 99);
  }
  EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 9);
  EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 99);
}

TEST_F(RandomChisloTest, TwoDigitsReachNineHundredNinetyNine) {
  chislo->lenghtOfScore = 2;
  const auto seen = Draws(300);
  EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 99);
  EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 999);
  EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 9);
}

TEST_F(RandomChisloTest, ThreeDigitsNeverFallBelowNinetyNine) {
  chislo->lenghtOfScore = 3;
  const auto seen = Draws(300);
  EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 99);
  EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 999);
}

// With no range for 10 digits the component keeps its number, so Draws returns the same value
// twenty times. One frame at 9 digits is enough to draw again.
TEST_F(RandomChisloTest, OutOfTableKeepsTheLastNumberUntilBackInRange) {
  Draws(3);
  chislo->lenghtOfScore = 10;
  const int kept = chislo->Chislo();
  for (int value : Draws(20)) EXPECT_EQ(value, kept);
  chislo->lenghtOfScore = 9;
  EXPECT_GE(Draws(1).back(), 99999999);
}

// The object is only deactivated, not destroyed, so its component can still be read while the
// ticks pass it by.
TEST_F(RandomChisloTest, StopsWithItsObject) {
  Draws(3);
  object->SetActive(false);
  const int kept = chislo->Chislo();
  for (int value : Draws(20)) EXPECT_EQ(value, kept);
}

}  // namespace
