#pragma once

#include <cstdint>
#include <vector>

#include "server/Settings.h"
#include "server/Store.h"

namespace server {

// How many points a run can have scored, from the game's own rules: a right answer earns the
// question time left (at most 14 s) times the question's coefficient (4.9 for the first question of
// a run, 0.1 less for each later one while above 1, then 0.9); a question comes no faster than the
// track brings it (the fastest answer sends the runner to the check at raised speed, and the next
// question zone follows at standard speed); a run has at most as many questions as the bank.
//
// A rise of a player's total is plausible when runs were started ("ReduceAttempt") since the last
// rise and it is no more than what those runs can have scored in the time since each started.
class ScorePlausibility {
 public:
  explicit ScorePlausibility(const Settings& settings);

  // The most a run started `elapsedMs` ago can have scored, margin included.
  int64_t MostForRun(int64_t elapsedMs, int questionsPerRun) const;
  // The most a whole run can score: every question answered at once.
  int64_t FullRun(int questionsPerRun) const;
  // Real time the longest possible run takes, margin included (a run started this long ago
  // has surely ended).
  int64_t LongestRunMs(int questionsPerRun) const;
  // What the open credits allow, together, at `nowMs`.
  int64_t Allowance(const std::vector<RunCredit>& credits, int64_t nowMs, int questionsPerRun) const;

  // The game's rules the bound is made of (the game's tests hold them to the game's code).
  static constexpr float kQuestionSeconds = 14.0f;
  static constexpr float kStartCoefficient = 5.0f;
  static constexpr float kCoefficientStep = -0.1f;
  static constexpr float kTileLength = 70.0f;                // one question zone per tile
  static constexpr float kFirstQuestionZ = 3.0f;             // on the first tile, ahead of the runner
  static constexpr float kQuestionZ = -2.5f;                 // every later question zone, on its tile
  static constexpr float kCheckZ = -8.0f;                    // the check zone, on its tile
  static constexpr float kStandardTrackSpeed = 3.0f * 1.2f;  // units per second
  static constexpr float kRaisedTrackSpeed = 9.0f * 1.2f;
  // From one question to the next at the fastest: answered at once, the runner rushes to the
  // check at raised speed; the next question zone then comes at standard speed. The run's first
  // question is the shortest such stretch.
  static constexpr double kFastestQuestionSeconds =
      (kTileLength + kCheckZ - kFirstQuestionZ) / kRaisedTrackSpeed +
      (kQuestionZ - kCheckZ) / kStandardTrackSpeed;

 private:
  // Points of the first k questions all answered at once, k = 0 .. questionsPerRun.
  double PointsOfFirst(int questions) const;

  double margin_;
  double timeScale_;
  std::vector<double> prefix_;  // prefix_[k]: points of the first k questions
};

}  // namespace server
