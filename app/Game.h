#pragma once
// The game on this machine: settings, the player's data folder, the rating server
// (given, or one of the game's own), sound, the window (or none), the frame loop,
// the autoplayer and screenshots, and a clean stop on window close or Ctrl-C.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"

namespace analytics {
class EventFile;
}
namespace engine {
class ImageTrackingSource;
}
namespace engine::sdl {
class Display;
class EventPump;
class FrameRenderer;
}  // namespace engine::sdl
namespace net {
class HttpClient;
class HubConnection;
}  // namespace net

namespace app {

class ARTour;
class Autoplayer;
class EmbeddedServer;

class Game {
 public:
  explicit Game(Options options);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Runs until the window closes, Ctrl-C, the frame limit or the autoplayer's end.
  // Returns the process's exit code.
  int Run();

  // Set by the signal handler; the loop stops after the frame.
  static std::atomic<bool>& stopRequested();

 private:
  void SetUp();
  double Speed() const;  // game seconds per real second
  void OpenDisplay();
  void OpenCamera();
  void Render(bool present);
  void Capture(const std::filesystem::path& file);
  std::filesystem::path ShotFile(std::string_view moment) const;
  void ShutDown();

  Options options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<EmbeddedServer> embedded_;
  std::shared_ptr<analytics::EventFile> events_;
  std::unique_ptr<net::HubConnection> hub_;
  std::unique_ptr<net::HttpClient> http_;
  std::unique_ptr<engine::sdl::Display> display_;
  std::unique_ptr<engine::sdl::EventPump> pump_;
  std::unique_ptr<engine::sdl::FrameRenderer> renderer_;
  std::unique_ptr<Autoplayer> autoplay_;
  std::unique_ptr<ARTour> tour_;
  std::shared_ptr<engine::ImageTrackingSource> tracking_;  // the AR view's camera, when one is given
  std::vector<std::filesystem::path> pendingShots_;        // taken after this frame is drawn
  bool windowed_ = false;
  bool shutDown_ = false;
  int exitCode_ = 0;
};

}  // namespace app
