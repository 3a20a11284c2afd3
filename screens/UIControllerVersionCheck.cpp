// The app version check behind the play button.

#include <charconv>
#include <limits>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Prefs.h"
#include "net/HttpClient.h"
#include "screens/UIController.h"
#include "screens/UIControllerParts.h"
#include "shared/BuildSettings.h"

namespace screens {
namespace {

// StartDecision reads the installed version under this key. Whatever stores the version must use
// the same spelling, or the comparison works on another entry.
constexpr std::string_view InstalledVersionKey = "VersionOfApp";

// The range from tab to carriage return also takes in line feed, vertical tab and form feed,
// whatever the locale.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Takes a whole number with an optional sign and white space around it, and nothing else: " +12\n"
// gives 12, while "1.2", "12a" and an empty text give no value.
std::optional<int> UIController::ParseVersion(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars accepts a minus sign of its own, so without this test "--5" would pass as a number.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  long long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  // The range is tested after the sign is applied, in the wider type, so the smallest int is still
  // accepted.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

void UIController::StartTheGame() {
  // Tested before BeginStart, so a missing service leaves no start pending.
  if (WebService == nullptr) {
    engine::Log::Warning("Version check: no web service, the start waits");
    return;
  }
  if (!BeginStart()) {
    return;
  }
  std::string base = ServerAddress.empty() ? shared::BuildSettings::Current().webBase : ServerAddress;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The new number makes any earlier check out of date. The flow and its deadline get the same
  // one, so each can tell whether it still speaks for the current start.
  const std::uint64_t check = ++versionCheck_;
  StartFlow(VersionCheckFlow(base + std::string(VersionOfAppPath), check));
  StartCoroutine(VersionCheckDeadline(check));
}

engine::Task<void> UIController::VersionCheckFlow(std::string uri, std::uint64_t check) {
  bool answered = false;
  try {
    // The callback may refer to the local flag because this coroutine waits here until GetRequest
    // ends. GetRequest skips the callback on a network error, and the flag then stays false.
    co_await GetRequest(std::move(uri), [this, check, &answered](const std::string& reply) {
      answered = true;
      if (check == versionCheck_) {  // not given up meanwhile
        StartDecision(reply);
      }
    });
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Version check: ") + error.what());
  }
  if (!answered && check == versionCheck_) {
    AbandonStart();  // the menu takes presses again: the player may try once more
  }
}

engine::Routine UIController::VersionCheckDeadline(std::uint64_t check) {
  co_await engine::WaitSeconds{VersionCheckSeconds};
  // Does nothing once the start has been decided or a newer check has begun. The request itself is
  // not cancelled; the raised number makes its late reply count for nothing.
  if (check == versionCheck_ && startPending_ && !startAccepted_) {
    ++versionCheck_;  // a reply that comes later starts nothing
    engine::Log::Info("Version check: no answer, the start is given up");
    AbandonStart();
  }
}

engine::Task<void> UIController::GetRequest(std::string uri,
                                            std::function<void(const std::string&)> CallBack) {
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

// Ends in one of three ways: an unreadable reply gives the start up, a newer version opens the
// update panel, anything else starts the game. With 7 installed, "8" asks for the update, while
// "7" and "6" start.
void UIController::StartDecision(const std::string& reply) {
  const std::optional<int> newest = ParseVersion(reply);
  if (!newest) {
    engine::Log::Info("Version check: the reply is not a version number");
    AbandonStart();
    return;
  }
  if (engine::Prefs::GetInt(InstalledVersionKey) < *newest) {
    // Cleared so that the deadline, still running, does not give up a start that has already been
    // answered.
    startPending_ = false;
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

// Leaves the update panel open, so the menu stays blocked until WrongVersionAppOff is called.
void UIController::InStore() {
  const std::string page = shared::BuildSettings::Current().storePage;
  if (page.empty()) {
    engine::Log::Warning("No store page is set");
    return;
  }
  engine::Application::OpenURL(page);
}

}  // namespace screens
