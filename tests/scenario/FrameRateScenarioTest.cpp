// The whole run at 30, 60 and 144 frames a second, and with long frames (the
// engine's 1/3 s cap) thrown in, on the real scene 0: the same taps give the
// same questions, jumps, crash and score.
//
// The question's clock runs in the engine's fixed steps, from the step in
// which the question came. A tap is read at the end of the frame it lands in,
// but it carries the time it was made at (Input::EventTime), and the quiz
// counts the time left at that step: the same taps give the same answer times,
// to the step, at any frame rate, also when a long frame holds a tap back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "game/GameManager.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/Run.h"
#include "scenes/InterfaceLayout.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

namespace {

using shared::Statistic;
using testsupport::SceneFixture;

enum class Tap { Right, Wrong, None };

struct Answer {
  Tap tap;
  float after;  // seconds after the question appeared
};

struct Frames {
  const char* name;
  float dt;
  int longEvery;        // every so many frames one of the engine's cap (0: never), unless a tap is due in it
  bool longAtTheCheck;  // a long frame that starts just before a check zone reaches the runner at speed 9
  bool longOverTaps = false;  // a long frame over every tap: the tap is read up to 1/3 s after it was made
};

// What a run came to.
struct Outcome {
  int questions = 0;
  std::vector<std::string> states;  // the runner's animation states, in order
  int deaths = 0;
  int score = -1;      // at the crash
  float points = 0;    // time left x coefficient of each right answer, before the cut
  int bestScore = -1;  // stored by the run end
  int setScores = 0;   // scores sent to the server
  int longFrames = 0;
  int longFramesAtACheck = 0;  // each carried a check zone farther than zone and runner overlap

  std::string Describe() const {
    std::ostringstream out;
    out << questions << " questions, " << deaths << " deaths, score " << score << " (" << points << "), best "
        << bestScore << ", " << setScores << " SetScore, states";
    for (const auto& s : states) out << ' ' << s;
    return out.str();
  }
};

// The check zones' distance ahead of the runner (world z of their centres), the nearest first.
float NearestCheckAhead(const SceneFixture& scene) {
  float nearest = 1e9f;
  for (const char* name : {"ProvL1", "ProvR2"}) {
    const engine::GameObject* zone = scene.Find(name);
    if (zone == nullptr || !zone->activeInHierarchy()) continue;
    const float z = zone->transform().position().z;
    if (z > 0.0f) nearest = std::min(nearest, z);
  }
  return nearest;
}

Outcome PlayRun(const Frames& frames, const std::vector<Answer>& answers) {
  SceneFixture scene;
  scene.PrepareLaterLaunch();
  scene.Load();
  const float dt = frames.dt;
  EXPECT_TRUE(scene.RunUntil(
      [&] { return scene.gameManager() != nullptr && scene.gameManager()->chikibamboni; }, 5.0f, dt));
  EXPECT_TRUE(scene.Tap(scenes::InterfaceNames::PlayButton));
  EXPECT_TRUE(scene.RunUntil([] { return Statistic::isGameStart && Statistic::Speed > 0.0f; }, 5.0f, dt));

  Outcome outcome;
  double askedAt = -1;
  double cameAt = -1;  // game time of the step that brought the question
  runner::Run::NewVopros.Subscribe([&] {
    ++outcome.questions;
    cameAt = engine::Time::fixedTime();
  });
  runner::Run::Death.Subscribe([&] {
    ++outcome.deaths;
    outcome.score = scene.gameManager()->GameScore.GetTotalScore();
  });

  int seen = 0;      // questions the player has seen
  int answered = 0;  // answers given (or let go)
  const double limit = engine::Time::timeAsDouble() + 120.0;
  for (int frame = 1; outcome.deaths == 0 && engine::Time::timeAsDouble() < limit; ++frame) {
    if (outcome.questions > seen) {
      seen = outcome.questions;
      askedAt = cameAt;  // the player's tap comes so long after the question came
    }
    double tapAt = -1;
    if (askedAt >= 0 && answered < seen && answered < static_cast<int>(answers.size())) {
      const Answer& next = answers[static_cast<std::size_t>(answered)];
      tapAt = askedAt + next.after;
      if (engine::Time::timeAsDouble() + 1e-6 >= tapAt) {
        const float coefficient = scene.quiz()->Coefficient;
        if (next.tap != Tap::None) {
          // The frame that ends here may have begun before the tap was made.
          const engine::Input::EventTime made(tapAt);
          EXPECT_TRUE(scene.TapAnswer(next.tap == Tap::Right)) << "question " << seen;
        }
        if (next.tap == Tap::Right) {
          outcome.points = scene.quizView()->DeltaTime * coefficient + outcome.points;
        }
        ++answered;
        tapAt = -1;
      }
    }
    float step = dt;
    const float cap = engine::Time::maximumDeltaTime();
    const bool tapInside = tapAt >= 0 && engine::Time::timeAsDouble() + cap >= tapAt;
    const float ahead = NearestCheckAhead(scene);
    // Zone and runner overlap over 3 units of travel; a capped frame at speed 9 carries 3.6.
    const bool atTheCheck = frames.longAtTheCheck && Statistic::Speed == 9.0f && ahead > 1.5f && ahead < 2.1f;
    if ((tapInside && frames.longOverTaps) ||
        (!tapInside && (atTheCheck || (frames.longEvery > 0 && frame % frames.longEvery == 0)))) {
      step = cap;
      ++outcome.longFrames;
      outcome.longFramesAtACheck += atTheCheck ? 1 : 0;
    }
    scene.Step(step);
  }
  EXPECT_EQ(outcome.deaths, 1) << frames.name << ": the run did not end";
  scene.RunFor(5.0f, dt);  // the run end saves and sends the score
  outcome.bestScore = engine::Prefs::GetInt("BestScore");
  for (const auto& call : scene.hub.Calls()) outcome.setScores += call.method == "SetScore" ? 1 : 0;
  for (const auto& entry : scene.run()->animator()->history()) {
    if (entry.kind == engine::Animator::Entry::Kind::Play) outcome.states.push_back(entry.name);
  }
  return outcome;
}

const Frames kFrameRates[] = {
    {"30 fps", 1.0f / 30.0f, 0, false},
    {"144 fps", 1.0f / 144.0f, 0, false},
    {"60 fps with long frames", 1.0f / 60.0f, 97, true},
    {"144 fps with long frames", 1.0f / 144.0f, 233, true},
    {"30 fps with long frames", 1.0f / 30.0f, 41, true},
    {"60 fps with a long frame over every tap", 1.0f / 60.0f, 0, false, true},
};

void ExpectTheSameAtEveryFrameRate(const std::vector<Answer>& answers,
                                   const std::vector<std::string>& states) {
  const Outcome at60 = PlayRun({"60 fps", 1.0f / 60.0f, 0, false}, answers);
  EXPECT_EQ(at60.states, states) << at60.Describe();
  EXPECT_EQ(at60.deaths, 1);
  EXPECT_EQ(at60.bestScore, at60.score);
  EXPECT_GE(at60.setScores, 1);
  int rightAnswers = 0;
  for (const Answer& a : answers) rightAnswers += a.tap == Tap::Right ? 1 : 0;
  for (const Frames& frames : kFrameRates) {
    SCOPED_TRACE(frames.name);
    const Outcome other = PlayRun(frames, answers);
    EXPECT_EQ(other.questions, at60.questions) << other.Describe();
    EXPECT_EQ(other.states, at60.states) << other.Describe();
    EXPECT_EQ(other.deaths, 1);
    EXPECT_EQ(other.score, at60.score) << other.Describe() << " / at 60 fps " << at60.Describe();
    EXPECT_NEAR(other.points, at60.points, 1e-3f * static_cast<float>(rightAnswers)) << other.Describe();
    EXPECT_EQ(other.bestScore, other.score);
    EXPECT_EQ(other.setScores, at60.setScores);
    if (frames.longAtTheCheck) {
      EXPECT_GT(other.longFramesAtACheck, 0);
    }
  }
}

TEST(FrameRateScenarioTest, RightAnswersThenAWrongOneCrashAtTheSameCheckWithTheSameScore) {
  ExpectTheSameAtEveryFrameRate(
      {{Tap::Right, 1.0f}, {Tap::Right, 2.5f}, {Tap::Right, 0.7f}, {Tap::Wrong, 1.5f}},
      {"ObstacleR", "OBSTACLELEFT", "ObstacleR", "Bad Finish"});
}

TEST(FrameRateScenarioTest, AQuestionLeftAloneCrashesAtTheSameCheckWithTheSameScore) {
  ExpectTheSameAtEveryFrameRate({{Tap::Right, 1.3f}, {Tap::None, 0.0f}}, {"ObstacleR", "Bad Finish"});
}

}  // namespace
