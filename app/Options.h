#pragma once
// The zumi command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string server;                     // --server http://HOST:PORT (the hub is at /hello)
  std::filesystem::path dataDir;          // --data-dir; empty: the user's data folder
  bool headless = false;                  // --headless
  int autoplay = 0;                       // --autoplay N: runs played by the autoplayer
  std::optional<std::uint32_t> seed;      // --seed N
  std::filesystem::path screenshot;       // --screenshot FILE
  std::vector<std::string> screenshotAt;  // --screenshot-at menu,question,result (FILE is then a prefix)
  std::optional<long long>
      frames;                   // --frames N: stop after N frames (a screenshot, if asked, is of the last)
  std::optional<double> speed;  // --speed X: game seconds per real second
  bool verbose = false;         // --verbose: the game's log on standard error
  int scene = 0;                // --scene N: the scene to start in (0 the game, 1 the Ravadevo)
  std::string camera;           // --camera /dev/videoN: the AR view tracks the box in this camera's picture
  std::filesystem::path cameraFile;  // --camera-file PATH: ... or in a video file or a folder of pictures
  bool arTour = false;               // --ar-tour: walks into the AR view by itself and reports the box
  int width = 540;                   // --size WxH
  int height = 960;
  bool help = false;
  bool version = false;  // --version: print the version and the commit, then exit

  static Options Parse(const std::vector<std::string>& args);
  static std::string Usage();
};

// The data folder when none is given: $XDG_DATA_HOME/zumi, else ~/.local/share/zumi.
std::filesystem::path DefaultDataDir();

}  // namespace app
