// The window's frame: one engine tick of scene 0 plus drawing it (the world through the
// camera and the whole interface), on the offscreen picture of the default 540 x 960
// window (software renderer), or on a real window with ZUMI_BENCH_WINDOW=1 (run it
// under xvfb-run). Also: frames while a rating-server call hangs on a silent peer,
// to show that nothing network-bound runs on the main thread.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/WorldLooks.h"
#include "engine/AudioBackend.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/FrameRenderer.h"
#include "game/GameManager.h"
#include "net/HttpClient.h"
#include "net/HubConnection.h"
#include "quiz/Quiz.h"
#include "quiz/QuizView.h"
#include "scenes/MainScene.h"
#include "shared/BuildSettings.h"
#include "shared/Statistic.h"
#include "tests/support/SceneFixture.h"

#include "bench/AllocationCounter.h"

using bench::g_allocations;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

struct Screen {
  Screen() {
    engine::sdl::Display::Options options;
    const char* window = std::getenv("ZUMI_BENCH_WINDOW");
    options.offscreen = window == nullptr || *window == '\0' || *window == '0';
    options.vsync = false;
    display = std::make_unique<engine::sdl::Display>(options);
    renderer = std::make_unique<engine::sdl::FrameRenderer>(*display);
    renderer->backdrop = app::DrawBackdrop;
  }
  void Draw() {
    renderer->Render(app::LookOf, nullptr, engine::Time::unscaledTime());
    if (!display->offscreen()) display->Present();
  }
  std::unique_ptr<engine::sdl::Display> display;
  std::unique_ptr<engine::sdl::FrameRenderer> renderer;
};

// Per-frame figures: allocations after warm-up and the slowest frame.
class FrameMeter {
 public:
  void Begin() { allocations_ = g_allocations.load(); }
  template <class Frame>
  void Measure(benchmark::State& state, Frame frame) {
    const long long before = g_allocations.load();
    const auto start = Clock::now();
    frame();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    worstMs_ = std::max(worstMs_, ms);
    worstAllocs_ = std::max(worstAllocs_, g_allocations.load() - before);
    (void)state;
  }
  void Report(benchmark::State& state) const {
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load() - allocations_) / frames;
    state.counters["worst_frame_allocs"] = static_cast<double>(worstAllocs_);
    state.counters["worst_frame_ms"] = worstMs_;
  }

 private:
  long long allocations_ = 0;
  long long worstAllocs_ = 0;
  double worstMs_ = 0;
};

// Measures one `frame()` an iteration and reports the meter's figures.
template <class Frame>
void MeasureFrames(benchmark::State& state, Frame frame) {
  FrameMeter meter;
  meter.Begin();
  for (auto _ : state) {
    meter.Measure(state, frame);
  }
  meter.Report(state);
}

// Scene 0 of a later launch with a run started from the menu.
void StartRunFromMenu(testsupport::SceneFixture& scene) {
  scene.PrepareLaterLaunch();
  if (!scene.OpenMenu() || !scene.StartRun()) std::abort();
}

// A player who taps the right answer a second into every question, so the run goes on.
void PlayOn(testsupport::SceneFixture& scene) {
  const quiz::QuizView& view = *scene.quizView();
  if (!view.QuestionIsOn || !view.TimerisOn() ||
      view.TimeForQuestion > quiz::QuizView::QuestionSeconds - 1.0f)
    return;
  for (const engine::Button* button : view.AnswerButton) {
    if (quiz::QuizView::AnswerTextOf(*button) == scene.quiz()->currentAnswer) {
      engine::UI::Tap(button->gameObject().name);
      return;
    }
  }
}

void BM_MenuFrame(benchmark::State& state) {
  testsupport::SceneFixture scene;
  scene.PrepareLaterLaunch();
  if (!scene.OpenMenu()) std::abort();
  Screen screen;
  for (int i = 0; i < 240; ++i) {
    scene.Step();
    screen.Draw();
  }
  MeasureFrames(state, [&] {
    scene.Step(kFrame);
    screen.Draw();
  });
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

void BM_RunningFrame(benchmark::State& state) {
  testsupport::SceneFixture scene;
  StartRunFromMenu(scene);
  Screen screen;
  for (int i = 0; i < 60 * 20; ++i) {
    PlayOn(scene);
    scene.Step();
    screen.Draw();
  }
  MeasureFrames(state, [&] {
    PlayOn(scene);
    scene.Step(kFrame);
    screen.Draw();
  });
  if (!shared::Statistic::isGameStart) state.SkipWithError("the run ended");
}
BENCHMARK(BM_RunningFrame)->Unit(benchmark::kMillisecond);

// Drawing alone (no tick), in the middle of a run: the renderer's own share.
void BM_DrawRunningFrame(benchmark::State& state) {
  testsupport::SceneFixture scene;
  StartRunFromMenu(scene);
  Screen screen;
  scene.RunFor(3.0f);
  for (int i = 0; i < 120; ++i) screen.Draw();
  MeasureFrames(state, [&] { screen.Draw(); });
}
BENCHMARK(BM_DrawRunningFrame)->Unit(benchmark::kMillisecond);

// The two halves of drawing, in the middle of a run: the scene through the camera, and
// the interface over it.
void BM_DrawRunningWorld(benchmark::State& state) {
  testsupport::SceneFixture scene;
  StartRunFromMenu(scene);
  Screen screen;
  scene.RunFor(3.0f);
  const auto camera = engine::sdl::FindCamera(engine::SceneManager::GetActiveScene());
  if (!camera) std::abort();
  for (auto _ : state) {
    screen.renderer->RenderScene(engine::SceneManager::GetActiveScene(), *camera, app::LookOf);
  }
  state.counters["world_items"] = static_cast<double>(screen.renderer->world().itemCount());
}
BENCHMARK(BM_DrawRunningWorld)->Unit(benchmark::kMillisecond);

void BM_DrawRunningInterface(benchmark::State& state) {
  testsupport::SceneFixture scene;
  StartRunFromMenu(scene);
  Screen screen;
  scene.RunFor(3.0f);
  for (int i = 0; i < 30; ++i) screen.Draw();
  for (auto _ : state) {
    screen.renderer->ui().Draw(screen.display->viewport(), nullptr, 0.0f);
  }
  state.counters["ui_objects_drawn"] = static_cast<double>(screen.renderer->ui().drawnCount());
}
BENCHMARK(BM_DrawRunningInterface)->Unit(benchmark::kMillisecond);

// A loopback peer that accepts connections and never answers.
class SilentPeer {
 public:
  SilentPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
      throw std::runtime_error("the silent peer cannot listen on loopback");
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (true) {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0 || stopping_) {
          if (client >= 0) close(client);
          return;
        }
        held_.push_back(client);
      }
    });
  }
  ~SilentPeer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
    for (const int c : held_) close(c);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<int> held_;
  std::thread thread_;
};

// Scene 0 of a later launch with the real hub connection and web client, pointed at a
// peer that never answers: the connection wait runs, the start and the version
// question hang, and the frames must go on as before.
void BM_FrameWhileTheServerIsSilent(benchmark::State& state) {
  SilentPeer peer;
  engine::Engine::Reset();
  engine::Prefs::OpenInMemory();
  engine::Prefs::SetInt("FirstLanguageInTheGame", 2);
  engine::AudioBackend::UseNull();
  shared::BuildSettings settings = shared::BuildSettings::LoadDefault();
  settings.webBase = peer.url();
  settings.hubUrl = peer.url() + "/hello";
  shared::BuildSettings::Set(settings);
  {
    net::HubConnection hub(settings.hubUrl);
    net::HttpClient http;
    scenes::MainScene::Register({&hub, &http});
    engine::SceneManager::LoadScene(scenes::MainScene::BuildIndex);
    Screen screen;
    for (int i = 0; i < 30; ++i) {
      engine::Engine::Tick(kFrame);
      screen.Draw();
    }
    auto pending = http.Get(peer.url() + "/weatherforecast/versionofapp");
    MeasureFrames(state, [&] {
      engine::Engine::Tick(kFrame);
      screen.Draw();
    });
    state.counters["hub_connected"] = hub.State() == net::HubConnectionState::Connected ? 1 : 0;
    state.counters["get_still_pending"] = pending.IsReady() ? 0 : 1;
    engine::Engine::Reset();
  }
  shared::BuildSettings::Reset();
}
// 5 s of frames: inside the game's 10 s connection wait and the clients' time limits.
BENCHMARK(BM_FrameWhileTheServerIsSilent)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
