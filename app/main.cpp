// zumi: the runner quiz in a window (or without one), against a rating server.

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "zumi/BuildVersion.h"

namespace {

// Runs in signal context, so it does no more than set a flag; the stopping itself is left to code
// outside the handler.
extern "C" void OnStopSignal(int) { app::Game::stopRequested().store(true); }

void InstallSignalHandlers() {
  struct sigaction action;
  // Zeroing also leaves sa_flags at 0, so without SA_RESTART a signal can interrupt a blocking
  // call.
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Without this, writing to a connection the other side has closed would end the process instead
  // of returning an error.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  try {
    options = app::Options::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const app::UsageError& e) {
    std::cerr << "zumi: " << e.what() << "\n" << app::Options::Usage();
    return 2;
  }
  if (options.help) {
    std::cout << app::Options::Usage();
    return 0;
  }
  if (options.version) {
    std::cout << "zumi " << zumi::kVersion << " (commit " << zumi::kCommit << ")\n";
    return 0;
  }
  // Comes before the game is built, so a Ctrl+C during its construction already sets the flag.
  InstallSignalHandlers();
  app::Game game(std::move(options));
  return game.Run();
}
