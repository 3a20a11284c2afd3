#include "server/ScorePlausibility.h"

#include <algorithm>
#include <cmath>

namespace server {

ScorePlausibility::ScorePlausibility(const Settings& settings)
    : margin_(settings.plausibilityMargin), timeScale_(settings.plausibilityTimeScale) {
  // The coefficient steps in single precision, as the game's question bank does, until it
  // stands still; the questions after that all earn the same.
  prefix_.push_back(0.0);
  float coefficient = kStartCoefficient;
  while (true) {
    const bool steps = coefficient > 1.0f;
    if (steps) coefficient += kCoefficientStep;
    prefix_.push_back(prefix_.back() + static_cast<double>(kQuestionSeconds) * coefficient);
    if (!steps) break;
  }
}

double ScorePlausibility::PointsOfFirst(int questions) const {
  if (questions <= 0) return 0.0;
  const auto known = static_cast<int>(prefix_.size()) - 1;
  if (questions <= known) return prefix_[static_cast<std::size_t>(questions)];
  const double last = prefix_[static_cast<std::size_t>(known)] - prefix_[static_cast<std::size_t>(known - 1)];
  return prefix_.back() + last * (questions - known);
}

int64_t ScorePlausibility::MostForRun(int64_t elapsedMs, int questionsPerRun) const {
  if (elapsedMs < 0) elapsedMs = 0;  // the clock went back
  const double gameSeconds = static_cast<double>(elapsedMs) / 1000.0 * timeScale_ * (1.0 + margin_);
  // The first question can be answered at once; each later one a fastest stretch after it.
  const double reachable = 1.0 + std::floor(gameSeconds / kFastestQuestionSeconds);
  const int questions = static_cast<int>(std::min<double>(reachable, std::max(questionsPerRun, 1)));
  // The game adds in single precision and cuts the fraction: one point covers its rounding.
  return static_cast<int64_t>(std::ceil(PointsOfFirst(questions))) + 1;
}

int64_t ScorePlausibility::FullRun(int questionsPerRun) const {
  return static_cast<int64_t>(std::ceil(PointsOfFirst(std::max(questionsPerRun, 1)))) + 1;
}

int64_t ScorePlausibility::LongestRunMs(int questionsPerRun) const {
  // Every question left to run out at standard speed: 14 s each, plus the track between.
  const double perQuestion = static_cast<double>(kTileLength) / kStandardTrackSpeed;
  const double seconds = (std::max(questionsPerRun, 1) + 1) * perQuestion * (1.0 + margin_) / timeScale_;
  return static_cast<int64_t>(std::ceil(seconds * 1000.0));
}

int64_t ScorePlausibility::Allowance(const std::vector<RunCredit>& credits, int64_t nowMs,
                                     int questionsPerRun) const {
  int64_t total = 0;
  for (const RunCredit& credit : credits) {
    const int64_t most = credit.fixedPoints ? std::min(*credit.fixedPoints, FullRun(questionsPerRun))
                                            : MostForRun(nowMs - credit.startedAtMs, questionsPerRun);
    total += most;
  }
  return total;
}

}  // namespace server
