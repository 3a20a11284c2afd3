#include "engine/Application.h"

#include "engine/Engine.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace engine {
namespace {

struct ApplicationState {
  Application::UrlOpener opener;
  std::vector<std::string> opened;
  bool quit = false;
  bool paused = false;
  Event<> quitRequested;
};

ApplicationState& SharedApplication() {
  static ApplicationState state;
  return state;
}

}  // namespace

void Application::OpenURL(const std::string& url) {
  auto& s = SharedApplication();
  s.opened.push_back(url);
  Log::Info("Open URL: " + url);
  if (s.opener) {
    s.opener(url);
  }
}

void Application::SetUrlOpener(UrlOpener opener) { SharedApplication().opener = std::move(opener); }

const std::vector<std::string>& Application::openedUrls() { return SharedApplication().opened; }

void Application::Quit() {
  SharedApplication().quit = true;
  SharedApplication().quitRequested.Raise();
}

bool Application::isQuitRequested() { return SharedApplication().quit; }

Event<>& Application::quitRequested() { return SharedApplication().quitRequested; }

void Application::NotifyPause(bool paused) {
  Engine::Busy busy;
  if (SharedApplication().paused == paused) {
    return;
  }
  SharedApplication().paused = paused;
  Lifecycle::ApplicationPause(paused);
  if (paused) {
    // A phone may end a game in the background without a word: what the
    // pause hooks stored goes to the disk now.
    Prefs::Save();
  }
}

bool Application::isPaused() { return SharedApplication().paused; }

void Application::Reset() {
  auto& s = SharedApplication();
  s.opened.clear();
  s.quit = false;
  s.paused = false;
  s.quitRequested.Clear();
  // The opener is the app's wiring, not game state: it stays.
}

}  // namespace engine
