// The main thread's frame in the AR view (one engine tick of the Ravadevo's AR group
// and drawing it on the offscreen picture of the 540 x 960 window): with the
// simulated tracking (no camera), and with the camera tracker's worker busy on a
// clip at the same time (its picture drawn behind the view), and with the same
// pictures and poses handed out on the main thread without a tracker running
// (Replayed). The tracking runs on its own thread, so WhileTracking should cost what
// Replayed does; both pay for drawing the camera's picture behind the view.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/WorldLooks.h"
#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ImageTracker.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ar/BoxPrint.h"
#include "engine/ar/CameraTracker.h"
#include "engine/ar/DemoClip.h"
#include "engine/ar/FrameSource.h"
#include "engine/ar/FrameTracker.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/FrameRenderer.h"
#include "scenes/LoadARbutton.h"
#include "scenes/MejScene.h"
#include "scenes/RavadevoScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct ARView {
  explicit ARView(std::shared_ptr<engine::ImageTrackingSource> source) {
    engine::Engine::Reset();
    engine::Prefs::OpenInMemory();
    engine::Prefs::SetInt("allScore", 700);
    engine::AudioBackend::UseNull();
    scenes::RavadevoScene::Register(std::move(source));
    engine::SceneManager::LoadScene(scenes::RavadevoScene::BuildIndex);
    // Past the scene's first second, in which LoadARbutton switches the AR tracking off
    // again (an AR() before it would be undone, and the camera tracker would stop).
    for (int i = 0; i < 75; ++i) engine::Engine::Tick(kFrame);
    engine::GameObject* showcase = engine::GameObject::Find(scenes::RavadevoNames::Showcase);
    showcase->GetComponent<scenes::MejScene>()->ARmode();
    showcase->GetComponent<scenes::LoadARbutton>()->AR();
    engine::sdl::Display::Options options;
    options.offscreen = true;
    options.vsync = false;
    display = std::make_unique<engine::sdl::Display>(options);
    renderer = std::make_unique<engine::sdl::FrameRenderer>(*display);
    renderer->backdrop = app::DrawBackdrop;
  }
  ~ARView() { engine::Engine::Reset(); }
  void Frame() {
    engine::Engine::Tick(kFrame);
    renderer->Render(app::LookOf, nullptr, engine::Time::unscaledTime());
  }
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::FrameRenderer> renderer;
};

void Measure(benchmark::State& state, ARView& view) {
  for (int i = 0; i < 120; ++i) view.Frame();
  for (auto _ : state) view.Frame();
}

void BM_ARViewFrameSimulated(benchmark::State& state) {
  ARView view(nullptr);
  engine::ImageTracker::Simulated().SetTracked(scenes::RavadevoNames::PizzaBoxImage, true);
  Measure(state, view);
}
BENCHMARK(BM_ARViewFrameSimulated)->Unit(benchmark::kMillisecond);

// The camera tracker's results over the clip, found beforehand and handed out on the
// main thread at the clip's rate (a new one every fifteenth of a second of the wall
// clock, as the tracker's worker gives them): the same pictures and runners as while
// tracking, without the tracker's thread.
class ReplayedTracking : public engine::ImageTrackingSource {
 public:
  ReplayedTracking() {
    engine::ar::FrameTracker tracker(
        {{std::string(scenes::RavadevoNames::PizzaBoxImage), engine::ar::BoxPrint::Reference(), 4.4f}});
    int i = 0;
    for (auto& picture : engine::ar::DemoClip::Frames()) {
      const auto& image = tracker.Process(picture, i++ / engine::ar::DemoClip::kFps).front();
      results_.push_back({std::make_shared<const engine::CameraPicture>(std::move(picture)), image.pose});
    }
  }
  bool IsTracked(std::string_view image) const override {
    return image == scenes::RavadevoNames::PizzaBoxImage && now().pose;
  }
  std::optional<engine::ImagePose> PoseOf(std::string_view image) const override {
    return IsTracked(image) ? now().pose : std::nullopt;
  }
  void BeginFrame() override {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    frame_ = static_cast<std::size_t>(seconds * engine::ar::DemoClip::kFps);
  }
  std::shared_ptr<const engine::CameraPicture> Picture() const override { return now().picture; }

 private:
  struct Result {
    std::shared_ptr<const engine::CameraPicture> picture;
    std::optional<engine::ImagePose> pose;
  };
  const Result& now() const { return results_[frame_ % results_.size()]; }
  std::vector<Result> results_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::size_t frame_ = 0;
};

void BM_ARViewFrameReplayed(benchmark::State& state) {
  ARView view(std::make_shared<ReplayedTracking>());
  Measure(state, view);
}
BENCHMARK(BM_ARViewFrameReplayed)->Unit(benchmark::kMillisecond);

void BM_ARViewFrameWhileTracking(benchmark::State& state) {
  const std::filesystem::path clip =
      std::filesystem::temp_directory_path() / ("zumi-bench-ar-" + std::to_string(getpid()) + ".avi");
  engine::ar::WriteClip(clip, engine::ar::DemoClip::Frames(), engine::ar::DemoClip::kFps);
  auto tracker = std::make_shared<engine::ar::CameraTracker>(
      engine::ar::FramesFromFile(clip),
      std::vector<engine::ar::ReferenceImage>{
          {std::string(scenes::RavadevoNames::PizzaBoxImage), engine::ar::BoxPrint::Reference(), 4.4f}});
  {
    ARView view(tracker);
    while (tracker->status().frames < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint64_t before = tracker->status().frames;
    Measure(state, view);
    state.counters["camera_frames_tracked"] = static_cast<double>(tracker->status().frames - before);
    state.counters["tracking_ms_last_frame"] = tracker->status().lastFrameMs;
  }
  tracker.reset();
  std::filesystem::remove(clip);
}
BENCHMARK(BM_ARViewFrameWhileTracking)->Unit(benchmark::kMillisecond);

}  // namespace
