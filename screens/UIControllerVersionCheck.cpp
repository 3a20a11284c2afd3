// The app version check behind the play button.

#include <charconv>
#include <limits>
#include <exception>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/HttpClient.h"
#include "screens/UIController.h"
#include "screens/UIControllerParts.h"
#include "shared/BuildSettings.h"

namespace screens {
namespace {

constexpr std::string_view InstalledVersionKey = "VersionOfApp";

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<int> UIController::ParseVersion(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

void UIController::StartTheGame() {
  if (WebService == nullptr) {
    engine::Log::Warning("Version check: no web service, the start waits");
    return;
  }
  std::string base = ServerAddress.empty() ? shared::BuildSettings::Current().webBase : ServerAddress;
  while (!base.empty() && base.back() == '/') base.pop_back();
  StartFlow(GetRequest(base + std::string(VersionOfAppPath), [this](const std::string& reply) { StartDecision(reply); }));
}

engine::Task<void> UIController::GetRequest(std::string uri, std::function<void(const std::string&)> CallBack) {
  net::HttpGetter* const web = WebService;
  if (web == nullptr) co_return;
  const net::HttpResponse response = co_await web->Get(uri);
  if (response.isNetworkError) {
    engine::Log::Info("Version check failed: " + response.error);
    co_return;
  }
  FromGet = response.text;
  if (!CallBack) co_return;
  try {
    CallBack(FromGet);
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Version check: ") + error.what());
  }
}

void UIController::StartDecision(const std::string& reply) {
  const std::optional<int> newest = ParseVersion(reply);
  if (!newest) {
    engine::Log::Info("Version check: the reply is not a version number");
    return;
  }
  if (engine::Prefs::GetInt(InstalledVersionKey) < *newest) {
    WrongVersionAppOn();
    return;
  }
  StartAfterVersionCheck();
}

void UIController::WrongVersionAppOn() {
  parts::Fire(WrongVersionApp, "on");
  StartBackOff();
  InteractableCanvasOff();
}

void UIController::WrongVersionAppOff() {
  parts::Fire(WrongVersionApp, "off");
  StartBackOn();
  InteractableCanvasOn();
}

void UIController::InStore() {
  const std::string page = shared::BuildSettings::Current().storePage;
  if (page.empty()) {
    engine::Log::Warning("No store page is set");
    return;
  }
  engine::Application::OpenURL(page);
}

}  // namespace screens
