// One frame of scene 0 with a run on: its cost, and how many heap allocations
// it makes once warmed up. Allocations are counted by replacing the global
// operator new of this program only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "runner/Run.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

#include "bench/AllocationCounter.h"

using bench::g_allocations;

namespace {

using testsupport::SceneFixture;

// Scene 0 in the middle of a run: menu opened, play tapped, the first question on screen.
void StartRunning(SceneFixture& scene) {
  scene.PrepareLaterLaunch();
  if (!scene.OpenMenu() || !scene.StartRun()) std::abort();
  int questions = 0;
  runner::Run::NewVopros.Subscribe([&questions] { ++questions; });
  if (!scene.RunUntil([&] { return questions > 0; }, 10.0f)) std::abort();
  runner::Run::NewVopros.Clear();
}

// A player who taps the right answer a second into every question, so the run never ends.
class Player {
 public:
  explicit Player(SceneFixture& scene) : view_(*scene.quizView()), bank_(*scene.quiz()) {}
  void PlayOn() const {
    if (!view_.QuestionIsOn || !view_.TimerisOn() ||
        view_.TimeForQuestion > quiz::QuizView::QuestionSeconds - 1.0f) {
      return;
    }
    for (const engine::Button* button : view_.AnswerButton) {
      if (quiz::QuizView::AnswerTextOf(*button) == bank_.currentAnswer) {
        engine::UI::Tap(button->gameObject().name);
        return;
      }
    }
  }

 private:
  const quiz::QuizView& view_;
  const quiz::Quiz& bank_;
};

// Runs one `frame()` an iteration and reports the allocations: per frame on average and in the worst.
template <class Frame>
void CountAllocations(benchmark::State& state, Frame frame) {
  const long long before = g_allocations.load();
  long long worst = 0;
  for (auto _ : state) {
    const long long frameStart = g_allocations.load();
    frame();
    worst = std::max(worst, g_allocations.load() - frameStart);
  }
  const long long allocations = g_allocations.load() - before;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["worst_frame_allocs"] = benchmark::Counter(static_cast<double>(worst));
}

// Every frame of a run played on: questions, taps, checks, jumps and hub calls included.
void BM_RunningFrame(benchmark::State& state) {
  SceneFixture scene;
  StartRunning(scene);
  const Player player(scene);
  for (int i = 0; i < 60 * 30; ++i) {  // warm-up: half a minute of play
    player.PlayOn();
    scene.Step();
  }
  CountAllocations(state, [&] {
    player.PlayOn();
    scene.Step();
  });
  if (!shared::Statistic::isGameStart) state.SkipWithError("the run ended");
}
BENCHMARK(BM_RunningFrame);

// A frame between zones: the track moving, the question's bar running, the menu
// displays kept up; the runner is taken off the track so that no zone ends it.
void BM_FrameBetweenZones(benchmark::State& state) {
  SceneFixture scene;
  StartRunning(scene);
  scene.Find("RunnerZumi")->SetActive(false);
  for (int i = 0; i < 60 * 5; ++i) scene.Step();
  CountAllocations(state, [&] { scene.Step(); });
}
BENCHMARK(BM_FrameBetweenZones);

}  // namespace
