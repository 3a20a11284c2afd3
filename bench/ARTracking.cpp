// The AR tracker's cost per camera frame on one core (OpenCV limited to one thread),
// at 640 x 480 and 1280 x 720, on frames of the box's print in clutter at the sizes,
// tilts and light of the tests:
//   Searching: no print in view (the player still aiming): one pass of the search a frame;
//   Finding:   a new view of the print, found from nothing (frames_to_find: how many
//              frames it took on average, the search's passes being spread over frames);
//   Following: the print held still, the sensor's noise new in every frame (the usual
//              case while the runners stand on the box);
//   Moving:    the print carried across the frame, 6 pixels a frame, turning;
//   WholeSearch: both passes of the search in one frame (ImageDetector::Detect).
// The goal: under 15 ms at 640 x 480.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/ar/BoxPrint.h"
#include "engine/ar/FrameTracker.h"
#include "engine/ar/SyntheticView.h"

namespace {

using engine::ar::ViewSpec;

enum class Kind { Searching, Finding, Following, Moving };

engine::ar::ReferenceImage Print() { return {"PizzaBoxTop", engine::ar::BoxPrint::Reference(), 4.4f}; }

std::vector<engine::CameraPicture> Frames(int width, int height, Kind kind) {
  const engine::ar::SyntheticView views(engine::ar::BoxPrint::Reference());
  std::mt19937 random(42);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<engine::CameraPicture> frames;
  const int count = kind == Kind::Moving ? 60 : 16;
  for (int i = 0; i < count; ++i) {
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
    if (kind == Kind::Following || kind == Kind::Moving) {
      v = ViewSpec{};
      v.width = width;
      v.height = height;
      v.size = 0.45f;
      v.tilt = 30.0f;
      v.tiltAxis = 20.0f;
      v.roll = 10.0f;
      v.blur = 0.6f;
      v.noise = 4.0f;
      v.seed = 100;
      v.noiseSeed = static_cast<std::uint32_t>(1 + i);
    }
    if (kind == Kind::Moving) {
      // There and back, so that the clip loops without a jump.
      const float t = i < count / 2 ? i : count - i;
      v.centre = {0.25f + t * 6.0f / width, 0.5f};
      v.roll = 10.0f + t * 0.5f;
    }
    frames.push_back(views.Render(v).picture);
  }
  return frames;
}

void Track(benchmark::State& state, Kind kind) {
  engine::ar::FrameTracker::LimitThreads(1);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto frames = Frames(width, height, kind);
  engine::ar::FrameTracker tracker({Print()});
  std::size_t view = 0, frame = 0;
  int tracked = 0, found = 0, onView = 0;
  for (auto _ : state) {
    const auto& images = tracker.Process(frames[view % frames.size()], static_cast<double>(frame) / 30.0);
    ++frame;
    const bool now = images.front().tracked;
    tracked += now ? 1 : 0;
    if (kind == Kind::Finding) {
      // Found (or given up after a whole search): the next view, from nothing.
      if (now || ++onView == engine::ar::ImageDetector::kPasses) {
        onView = 0;
        found += now ? 1 : 0;
        ++view;
        tracker.Reset();
      }
    } else {
      ++view;
    }
  }
  state.counters["tracked_share"] = static_cast<double>(tracked) / static_cast<double>(state.iterations());
  if (kind == Kind::Finding) {
    state.counters["frames_to_find"] =
        static_cast<double>(state.iterations()) / std::max<std::size_t>(1, view);
    state.counters["found_share"] = static_cast<double>(found) / std::max<std::size_t>(1, view);
  }
}

void BM_TrackSearching(benchmark::State& state) { Track(state, Kind::Searching); }
void BM_TrackFinding(benchmark::State& state) { Track(state, Kind::Finding); }
void BM_TrackFollowing(benchmark::State& state) { Track(state, Kind::Following); }
void BM_TrackMoving(benchmark::State& state) { Track(state, Kind::Moving); }

void BM_WholeSearch(benchmark::State& state) {
  engine::ar::FrameTracker::LimitThreads(1);
  const auto frames =
      Frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), Kind::Finding);
  engine::ar::ImageDetector detector({Print()});
  std::size_t i = 0;
  int found = 0;
  for (auto _ : state) {
    found += detector.Detect(frames[i++ % frames.size()]).front().found ? 1 : 0;
  }
  state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_TrackSearching)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFinding)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFollowing)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackMoving)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeSearch)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace
