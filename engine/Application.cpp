#include "engine/Application.h"

#include "engine/Engine.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace engine {
namespace {

struct State {
  Application::UrlOpener opener;
  std::vector<std::string> opened;
  bool quit = false;
  bool paused = false;
  Event<> quitRequested;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Application::OpenURL(const std::string& url) {
  auto& s = S();
  s.opened.push_back(url);
  Log::Info("Open URL: " + url);
  if (s.opener) {
    s.opener(url);
  }
}

void Application::SetUrlOpener(UrlOpener opener) { S().opener = std::move(opener); }

const std::vector<std::string>& Application::openedUrls() { return S().opened; }

void Application::Quit() {
  S().quit = true;
  S().quitRequested.Raise();
}

bool Application::isQuitRequested() { return S().quit; }

Event<>& Application::quitRequested() { return S().quitRequested; }

void Application::NotifyPause(bool paused) {
  Engine::Busy busy;
  if (S().paused == paused) {
    return;
  }
  S().paused = paused;
  Lifecycle::ApplicationPause(paused);
  if (paused) {
    // A phone may end a game in the background without a word: what the
    // pause hooks stored goes to the disk now.
    Prefs::Save();
  }
}

bool Application::isPaused() { return S().paused; }

void Application::Reset() {
  auto& s = S();
  s.opened.clear();
  s.quit = false;
  s.paused = false;
  s.quitRequested.Clear();
  // The opener is the app's wiring, not game state: it stays.
}

}  // namespace engine
