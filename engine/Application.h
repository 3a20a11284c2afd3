#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

// The app around the game: web addresses, quitting, going to the background.
class Application {
 public:
  using UrlOpener = std::function<void(const std::string& url)>;

  // Records the address and hands it to the opener (the app sets one that
  // asks the desktop to open it; tests read openedUrls()).
  static void OpenURL(const std::string& url);
  static void SetUrlOpener(UrlOpener opener);
  static const std::vector<std::string>& openedUrls();

  // Asks the app to end: the flag is set and quitRequested is raised; the
  // main loop stops after the frame.
  static void Quit();
  static bool isQuitRequested();
  static Event<>& quitRequested();

  // The app went to the background (true) or came back (false):
  // OnApplicationPause reaches every awake component of an active object.
  static void NotifyPause(bool paused);
  static bool isPaused();

  static void Reset();
};

}  // namespace engine
