#include "runner/Score.h"

#include <cmath>
#include <limits>

namespace runner {

void Score::ResetScore() { score = 0.0f; }

void Score::AddScore(float time, float x) {
  const float points = time * x;  // kept apart so the sum stays single precision
  score = points + score;
}

int Score::GetTotalScore() const {
  // A converted value outside int is undefined behaviour; pin it to the range instead.
  if (std::isnan(score)) return 0;
  constexpr float kIntLimit = 2147483648.0f;  // 2^31, exactly representable
  if (score >= kIntLimit) return std::numeric_limits<int>::max();
  if (score < -kIntLimit) return std::numeric_limits<int>::min();
  return static_cast<int>(score);
}

}  // namespace runner
