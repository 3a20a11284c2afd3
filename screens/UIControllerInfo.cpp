// The information and rules panels and the link buttons of UIController.

#include <string>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"

namespace screens {
namespace {

void Fire(engine::Animator* panel, const char* trigger) {
  if (panel != nullptr) panel->SetTrigger(trigger);
}

// Opens the address of the key that matches `name` exactly; nothing for any other name.
void OpenLink(const shared::BuildSettings::LinkTable& table, std::string_view name) {
  // The end test must come first, since found->second may not be read without a match. A missing
  // name and an empty address both end silently, unlike PoliticButton, which logs.
  if (const auto found = table.find(name); found != table.end() && !found->second.empty()) {
    engine::Application::OpenURL(found->second);
  }
}

}  // namespace

void UIController::InfoPanelOn() { Fire(InfoPanel, "on"); }

void UIController::InfoPanelOff() { Fire(InfoPanel, "off"); }

// Swaps the two panels: the information panel leaves before the rules come in. RulesOff does the
// reverse, so closing the rules brings up the information panel wherever they were opened from.
void UIController::RulesOn() {
  InfoPanelOff();
  Fire(Rules, "on");
}

void UIController::RulesOff() {
  Fire(Rules, "off");
  InfoPanelOn();
}

void UIController::VKLink(std::string_view name) { OpenLink(shared::BuildSettings::Current().vkPages, name); }

void UIController::TelegaLink(std::string_view name) {
  OpenLink(shared::BuildSettings::Current().telegramPages, name);
}

void UIController::InstaLink(std::string_view name) {
  OpenLink(shared::BuildSettings::Current().instagramPages, name);
}

void UIController::MBinfo(std::string_view name) {
  OpenLink(shared::BuildSettings::Current().organisationPages, name);
}

void UIController::PoliticButton() {
  const std::string page = shared::BuildSettings::Current().privacyPolicyPage;
  // An unset page leaves a log line and opens nothing, so a build without the setting still runs.
  if (page.empty()) {
    engine::Log::Warning("No privacy-policy page in the build settings");
    return;
  }
  engine::Application::OpenURL(page);
}

}  // namespace screens
