/*
 * Turns the command line into an Options value and supplies the default data folder and the help
 * text. Parse walks the arguments once, converting values through the small helpers above it, and
 * then checks the combinations of flags. The first problem is thrown as a UsageError that names
 * the flag, so a caller gets either a consistent set of options or none. Nothing here opens a
 * file, a window or a connection; Game acts on the result later.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>

namespace app {
namespace {

// Takes the text only if all of it is a number that fits T. "12x" stops at the x and is refused,
// as are an empty text, a leading space or plus sign, and a value out of range; for the unsigned
// seed "-1" fails too.
template <class T>
T Number(const std::string& flag, const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc{} || result.ptr != end) {
    throw UsageError(flag + " wants a number, not \"" + text + "\"");
  }
  return value;
}

double Decimal(const std::string& flag, const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Written as !(value > 0) so that NaN, which fails every comparison, is refused along with zero
  // and negatives; infinity falls to the upper limit. The frame loop divides by the speed and runs
  // that many steps per picture, so it needs both bounds.
  if (text.empty() || end != text.c_str() + text.size() || !(value > 0) || value > 1000) {
    throw UsageError(flag + " wants a number above 0 (at most 1000), not \"" + text + "\"");
  }
  return value;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // The added comma flushes the last item. Empty items are dropped: "menu,,result" gives two items
  // and "," gives none, which then counts as the flag not being given.
  for (const char c : text + ",") {
    if (c == ',') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item.push_back(c);
    }
  }
  return items;
}

}  // namespace

// A variable that is set but empty counts as unset. The path is only composed here; Game::SetUp
// creates the folder.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "zumi";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "zumi";
  }
  return std::filesystem::current_path() / "zumi-data";
}

// Expects the arguments without the program's name. A flag given twice keeps its last value, and
// --help does not end the parsing, so a bad option after it still throws.
Options Options::Parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Moves i on to the flag's value, so call it once per flag. The next argument is taken
    // whatever it looks like: "--data-dir --headless" names a folder "--headless". The reference
    // flag stays on the option itself, so messages after the call still name it.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) {
        throw UsageError(flag + " needs a value");
      }
      return args[++i];
    };
    if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--version") {
      o.version = true;
    } else if (flag == "--server") {
      o.server = value();
      if (o.server.rfind("http://", 0) != 0 && o.server.rfind("https://", 0) != 0) {
        throw UsageError("--server wants an address like http://HOST:PORT");
      }
    } else if (flag == "--data-dir") {
      o.dataDir = value();
    } else if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--autoplay") {
      o.autoplay = Number<int>(flag, value());
      if (o.autoplay < 1) throw UsageError("--autoplay wants at least 1 run");
    } else if (flag == "--seed") {
      o.seed = Number<std::uint32_t>(flag, value());
    } else if (flag == "--screenshot") {
      o.screenshot = value();
    } else if (flag == "--screenshot-at") {
      o.screenshotAt = SplitList(value());
      for (const auto& point : o.screenshotAt) {
        if (point != "menu" && point != "question" && point != "result" && point != "ar-search" &&
            point != "ar-found" && point != "ar-lost" && point != "ar-again") {
          throw UsageError(
              "--screenshot-at knows menu, question, result, ar-search, ar-found, ar-lost and ar-again, not \"" +
              point + "\"");
        }
      }
    } else if (flag == "--frames") {
      o.frames = Number<long long>(flag, value());
      if (*o.frames < 1) throw UsageError("--frames wants at least 1");
    } else if (flag == "--speed") {
      // Stays unset without the flag, which lets Game choose between 1 and 4.
      o.speed = Decimal(flag, value());
    } else if (flag == "--size") {
      const std::string& size = value();
      const auto x = size.find('x');
      if (x == std::string::npos) throw UsageError("--size wants WIDTHxHEIGHT");
      // "540x960" splits at index 3 into 540 and 960. "540x" leaves an empty height and "1x2x3"
      // leaves "2x3", both refused by Number.
      o.width = Number<int>(flag, size.substr(0, x));
      o.height = Number<int>(flag, size.substr(x + 1));
      if (o.width < 90 || o.height < 160 || o.width > 8192 || o.height > 8192) {
        throw UsageError("--size is out of range");
      }
    } else if (flag == "--scene") {
      o.scene = Number<int>(flag, value());
      if (o.scene < 0 || o.scene > 1) throw UsageError("--scene is 0 (the game) or 1 (the Ravadevo)");
    } else if (flag == "--camera") {
      o.camera = value();
      // An empty name means no camera to Game, so accepting one would silently drop the request.
      if (o.camera.empty()) throw UsageError("--camera wants a device, like /dev/video0");
    } else if (flag == "--camera-file") {
      o.cameraFile = value();
      if (o.cameraFile.empty()) throw UsageError("--camera-file wants a video file or a folder of pictures");
    } else if (flag == "--ar-tour") {
      o.arTour = true;
    } else if (flag == "--verbose" || flag == "-v") {
      o.verbose = true;
    } else {
      throw UsageError("unknown option \"" + flag + "\" (see --help)");
    }
  }
  // Combinations are checked after the loop, so the order of the flags doesn't matter.
  if (!o.screenshotAt.empty() && o.screenshot.empty()) {
    throw UsageError("--screenshot-at needs --screenshot FILE (the file names' prefix)");
  }
  if (o.autoplay > 0 && o.scene != 0) {
    throw UsageError("--autoplay plays the game, scene 0");
  }
  if (!o.camera.empty() && !o.cameraFile.empty()) {
    throw UsageError("--camera and --camera-file: one of them");
  }
  if (o.arTour && o.autoplay > 0) {
    throw UsageError("--ar-tour and --autoplay: one of them");
  }
  if (o.arTour) {
    // Overrides even an explicit --scene 0.
    o.scene = 1;  // the AR view is reached from the Ravadevo
  }
  if (!o.screenshotAt.empty() && o.autoplay == 0 && !o.arTour) {
    throw UsageError("--screenshot-at takes its pictures during --autoplay or --ar-tour");
  }
  for (const auto& point : o.screenshotAt) {
    // Exactly one of the two modes is on here if the list has items. "ar-found" with --autoplay
    // compares true with false and throws, rather than waiting for a moment of the other mode.
    if ((point.rfind("ar-", 0) == 0) != o.arTour) {
      throw UsageError("--screenshot-at " + point +
                       (o.arTour ? " is a moment of --autoplay" : " is a moment of --ar-tour"));
    }
  }
  return o;
}

// The defaults quoted in this text are set elsewhere, the speeds in Game::Speed, so a change there
// has to be repeated here.
std::string Options::Usage() {
  return "usage: zumi [--server http://HOST:PORT] [--data-dir DIR] [--headless] [--autoplay N] [--seed N]\n"
         "            [--screenshot FILE] [--screenshot-at menu,question,result] [--frames N]\n"
         "            [--speed X] [--size WxH] [--scene N] [--camera /dev/videoN | --camera-file PATH]\n"
         "            [--ar-tour] [--verbose] [--version]\n"
         "\n"
         "  --server URL       play against this rating server (default: the settings, else a\n"
         "                     server of the game's own on this machine)\n"
         "  --data-dir DIR     the player's preferences (and the own server's data); default\n"
         "                     $XDG_DATA_HOME/zumi or ~/.local/share/zumi\n"
         "  --headless         no window\n"
         "  --autoplay N       play N runs by itself and print what happens\n"
         "  --seed N           seed the game's random numbers (and the autoplayer's)\n"
         "  --screenshot FILE  save the screen as PNG after --frames N frames, or at the end\n"
         "  --screenshot-at    with --autoplay: FILE-menu.png, FILE-question.png, FILE-result.png;\n"
         "                     with --ar-tour: FILE-ar-search.png, ... at those moments\n"
         "  --frames N         stop after N frames\n"
         "  --speed X          game seconds per real second (default 1; 4 headless with --autoplay)\n"
         "  --size WxH         window size (default 540x960)\n"
         "  --scene N          start in scene N: 0 the game (default), 1 the Ravadevo\n"
         "  --camera DEVICE    the AR view looks for the pizza box in this camera (/dev/video0)\n"
         "  --camera-file PATH ... or in a video file or a folder of pictures (played in a loop)\n"
         "  --ar-tour          walk into the AR view by itself and print when the box is found\n"
         "                     and lost; with --screenshot-at ar-search,ar-found,ar-lost,ar-again\n"
         "  --verbose          the game's log on standard error\n"
         "  --version          print the version and the commit it was built from\n";
}

}  // namespace app
