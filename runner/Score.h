#pragma once

namespace runner {

// The points of the current run. Points come only from right answers:
// time left on the answer times the quiz's coefficient, fractions kept.
class Score {
 public:
  void ResetScore();
  void AddScore(float time, float x);
  // The points with the fraction cut off toward zero (13.97 gives 13).
  int GetTotalScore() const;

 private:
  float score = 0.0f;
};

}  // namespace runner
