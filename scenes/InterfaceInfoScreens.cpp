// The info panel with the credits and their links, the rules, and the language panel.
#include <set>
#include <string>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Text.h"
#include "scenes/InterfaceBuilder.h"
#include "scenes/InterfaceScreens.h"
#include "screens/UIController.h"
#include "shared/BuildSettings.h"

namespace scenes {

using namespace build;
using N = InterfaceNames;

namespace {

// The credited pages: one row per member with a button per network they are on,
// then the organisations. The keys and addresses are settings of the build.
void BuildLinks(GameObject& panel, InterfaceButtons& buttons) {
  using S = InfoStyle;
  using Network = InterfaceButtons::Network;
  // Kept as a local for the whole function, since the loops below use pointers and references into
  // its tables.
  const shared::BuildSettings settings = shared::BuildSettings::Current();
  // The set merges the three tables, so a member on several networks gets one row, and rows follow
  // key order. Keys a and b on VK with b and c on Telegram give the rows a, b, c.
  std::set<std::string, std::less<>> members;
  for (const auto* table : {&settings.vkPages, &settings.telegramPages, &settings.instagramPages}) {
    for (const auto& entry : *table) {
      members.insert(entry.first);
    }
  }
  int row = 0;
  for (const std::string& member : members) {
    // Members past the last row in key order get neither a label nor links.
    if (row == S::MemberRows) {
      break;
    }
    Label(panel, "Member_" + member,
          {S::FirstMember.rect.Down(row, S::MemberRowStep), S::FirstMember.size, S::FirstMember.color},
          TextAnchor::MiddleLeft, member);
    // Each row starts again at the first link position; the lambda below moves this rect by
    // reference.
    LayoutRect rect = S::FirstMemberLink.rect.Down(row, S::MemberRowStep);
    auto link = [&](const auto& table, std::string_view network, Network kind) {
      if (table.find(member) == table.end()) {
        return;
      }
      engine::Button& button =
          Button(panel, std::string(network) + "_" + member, {rect, S::FirstMemberLink.color});
      Caption(button, std::string(network) + "Icon_" + member, S::LinkCaption, network);
      buttons.memberLinks.push_back({&button, kind, member});
      // Moves on only when a button was made, so there are no gaps: a member on VK and Instagram
      // alone has IG one step after VK.
      rect.x += S::MemberLinkStep;
    };
    // The order of these calls is the left-to-right order of the buttons.
    link(settings.vkPages, "VK", Network::VK);
    link(settings.telegramPages, "TG", Network::Telegram);
    link(settings.instagramPages, "IG", Network::Instagram);
    ++row;
  }
  LayoutRect rect = S::FirstOrganisation.rect;
  for (const auto& entry : settings.organisationPages) {
    // The left edge is what is tested, and a button exactly at the limit is still placed. Starting
    // at 20 with a step of 100 and a limit of 220, buttons land at 20, 120 and 220, and 320 ends
    // the loop.
    if (rect.x > S::OrganisationLastX) {
      break;
    }
    const std::string& key = entry.first;
    engine::Button& button = Button(panel, "MBinfo_" + key, {rect, S::FirstOrganisation.color});
    Caption(button, "MBinfoCaption_" + key, S::LinkCaption, key);
    buttons.organisationLinks.push_back({&button, key});
    rect.x += S::OrganisationStep;
  }
}

}  // namespace

// Builds the info panel and the rules panel on one canvas, so they share a single canvas group and
// a click locks both together. Each label goes straight into its UIController field.
void BuildInfo(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = InfoStyle;
  GameObject& canvas = CanvasRoot("CanvasInfo", InterfaceCanvas::Info, group);

  engine::Animator& panel = Panel(canvas, "InfoPanel", S::Panel, PanelLook());
  ui.InfoPanel = &panel;
  GameObject& p = panel.gameObject();
  ui.Info1 = &Label(p, "Info1", S::Info1);
  ui.Info2 = &Label(p, "Info2", S::Info2);
  ui.Info3 = &Label(p, "Info3", S::Info3);
  // The order matters: entry i is named "Info" plus i + 4 and lies i steps down, so i = 0 fills
  // Info4 and i = 7 fills Info11. The array size and the loop bound must change together.
  engine::Text** roles[8] = {&ui.Info4, &ui.Info5, &ui.Info6,  &ui.Info7,
                             &ui.Info8, &ui.Info9, &ui.Info10, &ui.Info11};
  for (int i = 0; i < 8; ++i) {
    *roles[i] = &Label(p, "Info" + std::to_string(i + 4),
                       {S::FirstRole.rect.Down(i, S::RoleStep), S::FirstRole.size, S::FirstRole.color},
                       TextAnchor::MiddleLeft);
  }
  ui.Info12 = &Label(p, "Info12", S::Info12);
  ui.Info13 = &Label(p, "Info13", S::Info13);
  // Fills memberLinks and organisationLinks, which BindInterface walks once after all screens are
  // built; a link added later would have no tap action.
  BuildLinks(p, buttons);
  ui.Info14 = &Label(p, "Info14", S::Info14);
  ui.Info15 = &Label(p, "Info15", S::Info15);
  ui.Info16 = &Label(p, "Info16", S::Info16);
  ui.Info17 = &Label(p, "Info17", S::Info17);
  buttons.rules = &CaptionedButton(p, N::RulesButton, S::RulesButton, "Rules1", S::RulesCaption, ui.Rules1);
  buttons.infoClose = &FixedTextButton(p, N::InfoCloseButton, S::Close, "InfoCloseIcon", S::CloseIcon, "✕");

  engine::Animator& rulesPanel = Panel(canvas, "Rules", S::Rules, PanelLook());
  ui.Rules = &rulesPanel;
  GameObject& rp = rulesPanel.gameObject();
  ui.Rules2 = &Label(rp, "Rules2", S::RulesTitle);
  ui.RulesCount = &Label(rp, "RulesCount", S::RulesText, TextAnchor::UpperLeft);
  buttons.rulesOk =
      &CaptionedButton(rp, N::RulesOkButton, S::RulesOk, "GoodButton", S::RulesOkCaption, ui.GoodButton);
}

// Builds the panel with the two language choices and the OK button. The choices switch the
// language when tapped, while closing the panel is bound to OK.
void BuildLanguage(screens::UIController& ui, InterfaceButtons& buttons, engine::CanvasGroup** group) {
  using S = LanguageStyle;
  GameObject& canvas = CanvasRoot("CanvasLanguage", InterfaceCanvas::Language, group);
  engine::Animator& panel = Panel(canvas, "LanguagePanel", S::Panel, PanelLook());
  ui.LanguagePanel = &panel;
  GameObject& p = panel.gameObject();
  ui.ChooseTheLanguage = &Label(p, "ChooseTheLanguage", S::Title);
  // Each choice is written in its own language and never translated, so it can be read whichever
  // language is current.
  buttons.russian = &FixedTextButton(p, N::RussianButton, S::Russian, "RussianCaption", S::Choice, "Русский");
  buttons.english = &FixedTextButton(p, N::EnglishButton, S::English, "EnglishCaption", S::Choice, "English");
  buttons.languageOk = &CaptionedButton(p, N::LanguageOkButton, S::Ok, "OK", S::OkCaption, ui.OK);
}

}  // namespace scenes
