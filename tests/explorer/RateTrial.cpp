// The frame-rate trial: one run, the same taps, four frame rates.
#include <cmath>
#include <random>
#include <sstream>

#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "runner/Run.h"
#include "scenes/InterfaceLayout.h"
#include "shared/Statistic.h"
#include "tests/explorer/Explorer.h"
#include "tests/explorer/World.h"

namespace explorer {
namespace {

// What one playthrough gave. The counts and the crash must be equal between rates, while the
// coefficients and the longest frame only set how far the scores may differ.
struct RunResult {
  int questions = 0;
  int rights = 0;
  bool crashed = false;
  int score = 0;
  float coefficients = 0;  // sum of the coefficients of the right answers
  double longestFrame = 0;
  bool reachedMenu = false;

  std::string Text() const {
    std::ostringstream out;
    out << questions << " questions, " << rights << " right, " << (crashed ? "crashed" : "no crash")
        << ", score " << score;
    return out.str();
  }
};

// One run at `fps` (0: the mixed rate of `mixSeed`).
RunResult PlayOnce(const RateTrial& trial, int fps) {
  int questions = 0;  // before the world: its end clears the runner's events
  bool died = false;
  World world(12345, false);
  world.Start();
  RunResult result;
  result.reachedMenu = world.RunUntil([&] { return world.MenuReady(); }, 15.0);
  if (!result.reachedMenu) return result;
  runner::Run::NewVopros.Subscribe([&] { ++questions; });
  runner::Run::Death.Subscribe([&] { died = true; });
  world.TapNamed(scenes::InterfaceNames::PlayButton);

  // Seeded from the trial, so the mixed rate draws the same frame lengths on every replay.
  std::mt19937_64 random(trial.mixSeed);
  auto nextDt = [&]() -> double {
    if (fps > 0) return 1.0 / fps;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (unit(random) < 0.02) return 0.2 + 0.3 * unit(random);  // a long frame (the engine caps it)
    // Gives frame rates from 20 to 144 fps; a draw of 0.5 gives 82 fps, a frame of about 12 ms.
    return 1.0 / (20.0 + 124.0 * unit(random));
  };
  int seen = 0;
  double dueAt = -1;
  // Bounds a run that never crashes; it then returns with crashed false.
  const double end = world.wall() + 90.0;
  while (!died && world.wall() < end) {
    if (questions > seen) {
      seen = questions;
      // Questions beyond the listed delays get no tap.
      if (seen <= static_cast<int>(trial.answerDelaysMs.size())) {
        dueAt = world.wall() + trial.answerDelaysMs[static_cast<std::size_t>(seen - 1)] / 1000.0;
      }
    }
    if (dueAt >= 0 && world.wall() >= dueAt) {
      // With delays 900 and 1200, question 1 is answered right after 0.9 s and question 2 wrong
      // after 1.2 s.
      const bool right = seen < static_cast<int>(trial.answerDelaysMs.size());
      // Read before the tap, so the sum holds the value in force when the answer was given.
      const float coefficient = world.fixture().quiz()->Coefficient;
      // A tap that does not land leaves dueAt set, so it is tried again on the next frame.
      if (world.TapAnswer(right)) {
        dueAt = -1;
        if (right) {
          ++result.rights;
          result.coefficients += coefficient;
        }
      }
    }
    const double dt = nextDt();
    result.longestFrame = std::max(result.longestFrame, std::min(dt, 1.0 / 3.0));
    world.Frame(dt);
  }
  result.questions = questions;
  result.crashed = died;
  result.score = world.game()->GameScore.GetTotalScore();
  return result;
}

}  // namespace

std::string ToText(const RateTrial& trial) {
  std::ostringstream out;
  out << "rates " << trial.mixSeed;
  for (int delay : trial.answerDelaysMs) out << ' ' << delay;
  return out.str();
}

std::optional<RateTrial> RateTrialFromText(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  RateTrial trial;
  // Text that does not begin with "rates" and a seed gives nullopt, which lets the replay test
  // read the same line as a sequence instead.
  if (!(in >> word) || word != "rates" || !(in >> trial.mixSeed)) return std::nullopt;
  int delay = 0;
  while (in >> delay) trial.answerDelaysMs.push_back(delay);
  // At least one delay is required, because the last one belongs to the wrong answer.
  if (trial.answerDelaysMs.empty()) return std::nullopt;
  return trial;
}

RateTrial GenerateRateTrial(std::uint64_t seed) {
  std::mt19937_64 random(seed ^ 0xF1A5C0DEull);
  RateTrial trial;
  trial.mixSeed = random();
  const int answers = std::uniform_int_distribution<int>(1, 5)(random);
  for (int i = 0; i < answers; ++i)
    trial.answerDelaysMs.push_back(std::uniform_int_distribution<int>(500, 3000)(random));
  return trial;
}

// Plays 60 fps first as the reference and returns at the first rate that differs from it; 0 stands
// for the mixed rate.
std::optional<Violation> PlayRateTrial(const RateTrial& trial) {
  const RunResult reference = PlayOnce(trial, 60);
  if (!reference.reachedMenu) return Violation{"stuck", "no menu at 60 fps"};
  for (int fps : {30, 144, 0}) {
    const RunResult other = PlayOnce(trial, fps);
    const std::string rate = fps > 0 ? std::to_string(fps) + " fps" : "a mixed rate with long frames";
    if (!other.reachedMenu) return Violation{"stuck", "no menu at " + rate};
    // An answer lands up to a frame later on each side of the question.
    const double slack = reference.coefficients * 2.0 * (reference.longestFrame + other.longestFrame) + 1.0;
    if (other.questions != reference.questions || other.rights != reference.rights ||
        other.crashed != reference.crashed || std::abs(other.score - reference.score) > slack) {
      return Violation{"frame-rate", "at 60 fps: " + reference.Text() + "; at " + rate + ": " + other.Text()};
    }
  }
  return std::nullopt;
}

}  // namespace explorer
