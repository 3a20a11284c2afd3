// How long the main thread is kept from drawing while the game connects to a
// real rating server over loopback, fetches the menu's figures, and reconnects:
// scene 0 with the real HubConnection, the preferences in a real SQLite file,
// and frames paced at 60 a second in real time, as the app runs them. Each
// frame's Engine::Tick is timed; a frame whose work passes 16.7 ms is a frame
// dropped. Reported per phase: the longest frame and the frames over 16.7 ms,
// the worst of all iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "bench/HubLoadFixture.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "game/GameManager.h"
#include "net/HubConnection.h"
#include "scenes/MainScene.h"
#include "tests/support/SceneFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16667);

struct Phase {
  double longestMs = 0;
  int framesOver = 0;  // frames whose work took longer than one frame at 60 fps
  int frames = 0;
};

// Runs paced frames until `done` holds (or `limit` passes), timing each Tick.
bool PacedFramesUntil(Phase& phase, const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  auto frameStart = Clock::now();
  auto last = frameStart;
  while (!done()) {
    if (Clock::now() > end) return false;
    const auto start = Clock::now();
    const float dt = std::chrono::duration<float>(start - last).count();
    last = start;
    engine::Engine::Tick(dt);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    phase.longestMs = std::max(phase.longestMs, ms);
    phase.framesOver += ms > 16.667 ? 1 : 0;
    ++phase.frames;
    frameStart += kFrame;
    std::this_thread::sleep_until(std::max(frameStart, Clock::now()));
  }
  return true;
}

void Worst(Phase& worst, const Phase& seen) {
  worst.longestMs = std::max(worst.longestMs, seen.longestMs);
  worst.framesOver = std::max(worst.framesOver, seen.framesOver);
}

void BM_MainThreadDuringConnectFetchAndReconnect(benchmark::State& state) {
  server::ServerLog::SetQuiet(true);
  hubbench::BenchDir dir;
  server::RatingServer ratingServer(hubbench::BenchSettings(dir));
  ratingServer.Start();
  const std::string hubUrl = "http://127.0.0.1:" + std::to_string(ratingServer.Port()) + "/hello";

  Phase connectWorst;
  Phase reconnectWorst;
  int round = 0;
  for (auto _ : state) {
    testsupport::SceneFixture scene;
    // A device of its own each round: a new player, registered on the first fetch.
    const auto prefsFile = dir.Path() / ("prefs-" + std::to_string(round++) + ".sqlite");
    if (!engine::Prefs::OpenFile(prefsFile.string())) std::abort();
    scene.PrepareLaterLaunch();
    net::HubConnection hub(hubUrl);
    scenes::MainScene::Register({&hub, &scene.http});
    engine::SceneManager::LoadScene(scenes::MainScene::BuildIndex);

    // The connect, the player's registration, the menu's figures and the first fetch.
    Phase connect;
    game::GameManager* manager = nullptr;
    const bool opened = PacedFramesUntil(
        connect,
        [&] {
          manager = scene.gameManager();
          return manager != nullptr && manager->chikibamboni && manager->temp7 != nullptr;
        },
        std::chrono::seconds(20));
    if (!opened) {
      state.SkipWithError("the menu did not open");
      break;
    }
    // The reconnect button: stop, a new connection, the menu's figures again.
    Phase reconnect;
    manager->Reconnect();
    bool dropped = false;
    PacedFramesUntil(
        reconnect,
        [&] {
          dropped = dropped || hub.State() == net::HubConnectionState::Disconnected;
          return dropped && hub.State() == net::HubConnectionState::Connected && reconnect.frames > 120;
        },
        std::chrono::seconds(20));
    Worst(connectWorst, connect);
    Worst(reconnectWorst, reconnect);
    engine::Engine::Reset();  // the scene goes before the hub it holds
    engine::Prefs::OpenInMemory();
  }
  state.counters["connect_fetch_longest_ms"] = connectWorst.longestMs;
  state.counters["connect_fetch_frames_over_16.7ms"] = connectWorst.framesOver;
  state.counters["reconnect_longest_ms"] = reconnectWorst.longestMs;
  state.counters["reconnect_frames_over_16.7ms"] = reconnectWorst.framesOver;
  ratingServer.Stop();
}
BENCHMARK(BM_MainThreadDuringConnectFetchAndReconnect)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
