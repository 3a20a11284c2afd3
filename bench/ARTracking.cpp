// The AR tracker's cost per camera frame on one core (OpenCV limited to one thread),
// at 640 x 480 and 1280 x 720, on frames of the box's print in clutter at the sizes,
// tilts and light of the tests:
//   Searching: no print in view (the player still aiming);
//   Finding:   a new view of the print in every frame (found from nothing each time);
//   Following: the print held still, the sensor's noise new in every frame (the
//              usual case while the runners stand on the box).
// The goal: under 15 ms at 640 x 480.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/FrameTracker.h"
#include "engine/ar/SyntheticView.h"

namespace {

using engine::ar::ViewSpec;

enum class Kind { Searching, Finding, Following };

std::vector<engine::CameraPicture> Frames(int width, int height, Kind kind) {
  const engine::ar::SyntheticView views(engine::ar::BoxPrint::Reference());
  std::mt19937 random(42);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<engine::CameraPicture> frames;
  for (int i = 0; i < 16; ++i) {
    ViewSpec v;
    v.width = width;
    v.height = height;
    v.withImage = kind != Kind::Searching;
    v.size = 0.2f + 0.8f * unit(random);
    v.tilt = 60.0f * unit(random);
    v.tiltAxis = 360.0f * unit(random);
    v.roll = 360.0f * unit(random);
    v.centre = {unit(random), unit(random)};
    v.blur = 1.2f * unit(random);
    v.noise = 8.0f * unit(random);
    v.gain = 0.55f + 0.85f * unit(random);
    v.seed = static_cast<std::uint32_t>(100 + i);
    if (kind == Kind::Following) {
      v.size = 0.45f;
      v.tilt = 30.0f;
      v.centre = {0.5f, 0.5f};
      v.seed = 100;
      v.noiseSeed = static_cast<std::uint32_t>(1 + i);
    }
    frames.push_back(views.Render(v).picture);
  }
  return frames;
}

void Track(benchmark::State& state, Kind kind) {
  engine::ar::FrameTracker::LimitThreads(1);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto frames = Frames(width, height, kind);
  engine::ar::FrameTracker tracker({{"PizzaBoxTop", engine::ar::BoxPrint::Reference(), 4.4f}});
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    const auto& images = tracker.Process(frames[i % frames.size()], static_cast<double>(i) / 30.0);
    found += images.front().tracked ? 1 : 0;
    ++i;
  }
  state.counters["tracked_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_TrackSearching(benchmark::State& state) { Track(state, Kind::Searching); }
void BM_TrackFinding(benchmark::State& state) { Track(state, Kind::Finding); }
void BM_TrackFollowing(benchmark::State& state) { Track(state, Kind::Following); }
BENCHMARK(BM_TrackSearching)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFinding)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFollowing)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace
