#include "runner/Score.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using runner::Score;

TEST(Score, FreshAndResetScoresAreZero) {
  Score score;
  EXPECT_EQ(score.GetTotalScore(), 0);
  score.AddScore(12.0f, 4.9f);
  ASSERT_NE(score.GetTotalScore(), 0);
  score.ResetScore();
  EXPECT_EQ(score.GetTotalScore(), 0);
}

TEST(Score, AddsTimeTimesCoefficientAndCutsTheFraction) {
  struct Case {
    std::vector<std::pair<float, float>> answers;  // (time left, coefficient)
    int total;
  };
  const Case cases[] = {
      {{{14.0f, 5.0f}}, 70},
      {{{0.0f, 5.0f}}, 0},                   // the countdown ran out: nothing earned
      {{{10.5f, 4.8f}}, 50},                 // 50.4
      {{{10.5f, 4.8f}, {10.5f, 4.8f}}, 100}, // 100.8: fractions carry over
      {{{99.99f, 1.0f}}, 99},
      {{{13.97f, 1.0f}}, 13},
      {{{0.3f, 1.0f}, {0.3f, 1.0f}, {0.3f, 1.0f}, {0.3f, 1.0f}}, 1},
      {{{-2.5f, 1.0f}}, -2},                 // toward zero, not down
  };
  for (const Case& c : cases) {
    Score score;
    for (const auto& [time, x] : c.answers) score.AddScore(time, x);
    EXPECT_EQ(score.GetTotalScore(), c.total) << c.answers.size() << " answers";
  }
}

TEST(Score, SumsInSinglePrecision) {
  // Thirty answers of 0.1 point add up to 2.9999993 in float (3.00000004 in double).
  Score score;
  for (int i = 0; i < 30; ++i) score.AddScore(0.1f, 1.0f);
  EXPECT_EQ(score.GetTotalScore(), 2);
}

TEST(Score, HugeOrBrokenValuesStayInRange) {
  Score huge;
  huge.AddScore(std::numeric_limits<float>::max(), 2.0f);  // +inf
  EXPECT_EQ(huge.GetTotalScore(), std::numeric_limits<int>::max());
  Score broken;
  broken.AddScore(std::numeric_limits<float>::quiet_NaN(), 5.0f);
  EXPECT_EQ(broken.GetTotalScore(), 0);
}

}  // namespace
