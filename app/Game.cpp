#include "app/Game.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "analytics/AnalyticsSink.h"
#include "analytics/EventFile.h"
#include "app/ARTour.h"
#include "app/Autoplay.h"
#include "app/FramePacer.h"
#include "app/RatingServerChoice.h"
#include "app/UrlOpener.h"
#include "app/VideoPicture.h"
#include "app/WorldLooks.h"
#include "engine/AssetsDir.h"
#include "engine/Application.h"
#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ar/BoxPrint.h"
#include "engine/ar/CameraTracker.h"
#include "engine/ar/PictureFiles.h"
#include "engine/sdl/Display.h"
#include "engine/sdl/EventPump.h"
#include "engine/sdl/FrameRenderer.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "net/HttpClient.h"
#include "net/HubConnection.h"
#include "scenes/MainScene.h"
#include "scenes/RavadevoScene.h"
#include "server/ServerLog.h"
#include "shared/BuildSettings.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLongestFrame = 0.25;

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* v = std::getenv(name); v != nullptr && *v != '\0') {
      return true;
    }
  }
  return false;
}

}  // namespace

std::atomic<bool>& Game::stopRequested() {
  static std::atomic<bool> flag{false};
  return flag;
}

Game::Game(Options options) : options_(std::move(options)) {}

Game::~Game() { ShutDown(); }

void Game::SetUp() {
  engine::Log::SetEcho(options_.verbose);
  dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  std::filesystem::create_directories(dataDir_);
  if (!engine::Prefs::OpenFile((dataDir_ / "prefs.sqlite").string())) {
    throw std::runtime_error("cannot open the preferences in " + dataDir_.string());
  }
  const std::uint32_t seed = options_.seed.value_or(std::random_device{}());
  engine::Random::Seed(seed);

  shared::BuildSettings settings = shared::BuildSettings::LoadDefault();
  if (!options_.server.empty()) {
    PointAt(settings, options_.server);
  } else if (!ServerConfigured(options_.server)) {
    server::ServerLog::SetQuiet(!options_.verbose);
    // Its score rule measures runs on the real clock: tell it how much faster this game's clock
    // may run (an autoplay without a window runs at 4 unless told otherwise).
    const double fastest = options_.speed.value_or(options_.autoplay > 0 ? 4.0 : 1.0);
    embedded_ = std::make_unique<EmbeddedServer>(dataDir_, settings.payloadKey, fastest);
    PointAt(settings, embedded_->url());
  }
  shared::BuildSettings::Set(settings);
  engine::Log::Info("Rating server: " + settings.hubUrl);

  events_ = analytics::InstallEventFile(dataDir_ / "analytics.jsonl");

  if (!options_.headless && !DisplayAvailable()) {
    std::cerr << "zumi: no display found, running without a window (--headless)\n";
    options_.headless = true;
  }
  const bool wantsPictures = !options_.screenshot.empty();
  if (!options_.headless) {
    OpenDisplay();
  } else if (wantsPictures) {
    engine::sdl::Display::Options o;
    o.width = options_.width;
    o.height = options_.height;
    o.offscreen = true;
    display_ = std::make_unique<engine::sdl::Display>(o);
  }
  if (display_) {
    renderer_ = std::make_unique<engine::sdl::FrameRenderer>(*display_);
    renderer_->backdrop = DrawBackdrop;
    renderer_->ui().SetVideoPainter(PaintRewardVideo);
  }

  if (windowed_) {
    engine::AudioBackend::Use(std::make_unique<engine::sdl::SdlAudioBackend>());
    engine::Application::SetUrlOpener([](const std::string& url) { OpenInBrowser(url); });
  } else {
    engine::AudioBackend::UseNull();
    engine::Application::SetUrlOpener(
        [](const std::string& url) { engine::Log::Info("Not opened without a window: " + url); });
  }

  net::HubConnectionOptions hubOptions;
  hubOptions.callTimeout = std::chrono::milliseconds(std::llround(settings.callTimeoutSeconds * 1000.0));
  hub_ = std::make_unique<net::HubConnection>(settings.hubUrl, hubOptions);
  http_ = std::make_unique<net::HttpClient>();
  scenes::MainScene::Register({hub_.get(), http_.get()});
  OpenCamera();
  scenes::RavadevoScene::Register(tracking_);
  engine::SceneManager::LoadScene(options_.scene);

  if (options_.arTour) {
    Autoplayer::Tapper tap = [](engine::Vector2 at) { return engine::sdl::EventPump::Tap(at); };
    tour_ = std::make_unique<ARTour>(std::cout, std::move(tap));
    if (!options_.screenshotAt.empty()) {
      tour_->onMoment = [this](std::string_view moment) {
        for (const auto& wanted : options_.screenshotAt) {
          if (wanted == moment) {
            pendingShots_.push_back(ShotFile(moment));
          }
        }
      };
    }
  }

  if (options_.autoplay > 0) {
    Autoplayer::Tapper tap = [](engine::Vector2 at) { return engine::sdl::EventPump::Tap(at); };
    autoplay_ = std::make_unique<Autoplayer>(options_.autoplay, seed, std::cout, std::move(tap));
    if (!options_.screenshotAt.empty()) {
      autoplay_->onMoment = [this](std::string_view moment) {
        for (const auto& wanted : options_.screenshotAt) {
          if (wanted == moment) {
            pendingShots_.push_back(ShotFile(moment));
          }
        }
      };
    }
  }
}

void Game::OpenCamera() {
  if (options_.camera.empty() && options_.cameraFile.empty()) {
    return;  // the AR view's simulated tracking (key T)
  }
  std::unique_ptr<engine::ar::FrameSource> frames = options_.camera.empty()
                                                        ? engine::ar::FramesFromFile(options_.cameraFile)
                                                        : engine::ar::CameraDevice(options_.camera);
  // Tried once now, so that a wrong name is told at once rather than in the AR view.
  if (!frames->Open()) {
    throw std::runtime_error(frames->error());
  }
  frames->Close();
  // The box's print as shipped; drawn here again when it is not there.
  engine::ar::ReferenceImage print;
  print.name = std::string(scenes::RavadevoNames::PizzaBoxImage);
  print.width = scenes::RavadevoNumbers::PizzaBoxSize.x;
  const std::filesystem::path file = engine::AssetsDir() / "AR" / "PizzaBoxTop.png";
  std::error_code ec;
  print.picture =
      std::filesystem::exists(file, ec) ? engine::ar::LoadPicture(file) : engine::ar::BoxPrint::Reference();
  engine::Log::Info("AR view: tracking the pizza box in the " + frames->description());
  engine::ar::CameraTracker::Settings settings;
  if (options_.camera.empty()) {
    settings.fileRate = Speed();  // the clip keeps step with the game's clock
  }
  tracking_ =
      std::make_shared<engine::ar::CameraTracker>(std::move(frames), std::vector{std::move(print)}, settings);
}

void Game::OpenDisplay() {
  engine::sdl::Display::Options o;
  o.width = options_.width;
  o.height = options_.height;
  try {
    display_ = std::make_unique<engine::sdl::Display>(o);
    pump_ = std::make_unique<engine::sdl::EventPump>(*display_);
    pump_->SetClockRate(options_.speed.value_or(1.0));
    windowed_ = true;
  } catch (const engine::sdl::DisplayError& e) {
    std::cerr << "zumi: no window (" << e.what() << "), running headless\n";
    options_.headless = true;
    display_.reset();
  }
}

std::filesystem::path Game::ShotFile(std::string_view moment) const {
  std::filesystem::path file = options_.screenshot;
  const std::string stem = file.extension() == ".png" ? file.stem().string() : file.filename().string();
  return file.parent_path() / (stem + "-" + std::string(moment) + ".png");
}

void Game::Render(bool present) {
  if (!renderer_) {
    return;
  }
  renderer_->Render(LookOf, pump_ ? pump_->pressed() : nullptr, engine::Time::unscaledTime());
  if (present) {
    display_->Present();
  }
}

void Game::Capture(const std::filesystem::path& file) {
  if (!renderer_) {
    return;
  }
  if (!windowed_) {
    Render(false);  // headless frames are drawn only when captured
  }
  try {
    display_->SavePng(file);
    std::cout << "screenshot: " << file.string() << std::endl;
  } catch (const engine::sdl::DisplayError& e) {
    std::cerr << "zumi: " << e.what() << "\n";
    exitCode_ = 1;
  }
}

double Game::Speed() const {
  return options_.speed.value_or(options_.headless && options_.autoplay > 0 ? 4.0 : 1.0);
}

int Game::Run() {
  try {
    SetUp();
  } catch (const std::exception& e) {
    std::cerr << "zumi: " << e.what() << "\n";
    return 1;
  }
  const double speed = Speed();
  long long frame = 0;
  net::HubConnectionState hubState = net::HubConnectionState::Disconnected;
  // One step of the game: the engine's tick, then the autoplayer and the tour on what it left.
  // True when it is the last one.
  const auto step = [&](double dt) {
    engine::Engine::Tick(static_cast<float>(dt));
    if (const net::HubConnectionState state = hub_->State(); state != hubState) {
      hubState = state;
      engine::Log::Info("Rating hub: " + net::ToString(state));
    }
    if (autoplay_) {
      autoplay_->Frame();
    }
    if (tour_) {
      tour_->Frame();
    }
    ++frame;
    return engine::Application::isQuitRequested() || (options_.frames && frame >= *options_.frames) ||
           (autoplay_ && autoplay_->finished()) || (tour_ && tour_->finished());
  };
  Clock::time_point last = Clock::now();
  FramePacer pacer(last);
  while (true) {
    const Clock::time_point start = Clock::now();
    if (stopRequested().load()) {
      engine::Application::Quit();
    }
    if (pump_) {
      pump_->Poll();
    }
    // Headless, a step is a 60th of a second, paced below to `speed` times real time. In a window
    // the picture's wall time times `speed` is played in as many steps as the speed says, each as
    // long as the wall's frame was: at 10 a frame of the usual length ten times over, not one ten
    // times as long.
    int steps = 1;
    double dt = kFrameSeconds;
    if (windowed_) {
      const double wall = std::chrono::duration<double>(start - last).count();
      steps = std::max(1, static_cast<int>(std::ceil(speed)));
      dt = (wall <= 0.0 ? kFrameSeconds : std::min(wall, kLongestFrame)) * speed / steps;
    }
    last = start;
    bool lastFrame = false;
    // A moment to capture ends the picture's steps, so that the picture shows it.
    for (int i = 0; i < steps && !lastFrame && pendingShots_.empty(); ++i) {
      lastFrame = step(dt);
    }
    if (lastFrame && !options_.screenshot.empty() && options_.screenshotAt.empty()) {
      pendingShots_.push_back(options_.screenshot);
    }
    if (windowed_) {
      Render(false);
    }
    for (const auto& file : pendingShots_) {
      Capture(file);  // the frame just drawn (headless: drawn for the picture)
    }
    pendingShots_.clear();
    if (windowed_) {
      display_->Present();
    }
    if (lastFrame) {
      break;
    }
    // Pace the loop: a window at its frame rate, headless at `speed` times real time.
    if (const auto until = pacer.After(windowed_ ? kFrameSeconds : kFrameSeconds / speed, Clock::now())) {
      std::this_thread::sleep_until(*until);
    }
  }
  if (autoplay_ && !autoplay_->succeeded()) {
    exitCode_ = autoplay_->finished() ? 1 : exitCode_;
  }
  if (tour_ && tour_->finished() && !tour_->succeeded()) {
    exitCode_ = 1;
  }
  ShutDown();
  return exitCode_;
}

void Game::ShutDown() {
  if (shutDown_) {
    return;
  }
  shutDown_ = true;
  // The scene's components hold the connection and the client: they go first.
  engine::Engine::Reset();
  // The preferences are written behind the game's back: all of them are on the disk before it ends.
  if (!engine::Prefs::Save()) engine::Log::Error("Prefs: some values could not be stored on the disk");
  autoplay_.reset();
  tour_.reset();
  tracking_.reset();  // after the scene that used it: its worker stops here
  hub_.reset();
  http_.reset();
  embedded_.reset();
  analytics::AnalyticsSinks::Clear();
  if (events_) {
    events_->Drain();
    events_.reset();
  }
  engine::AudioBackend::UseNull();
  renderer_.reset();
  pump_.reset();
  display_.reset();
  shared::BuildSettings::Reset();
}

}  // namespace app
