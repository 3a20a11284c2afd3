// Every button of scene 0's interface bound to its operation, in one place.
// Operations of the game controller are reached through UIController->GameManager
// when tapped (the scene assigns it after the layout is built). The screen knows the
// controller only by its face (screens::GameController); the scene knows both.
#include "audio/SoundController.h"
#include "engine/Button.h"
#include "game/GameManager.h"
#include "localisation/LangSystem.h"
#include "scenes/InterfaceScreens.h"
#include "screens/RefreshButton.h"
#include "screens/UIController.h"

namespace scenes {

namespace {

using screens::UIController;

// The game controller behind the screen's reference; null while none is assigned.
game::GameManager* GameManagerOf(const UIController& ui) {
  return dynamic_cast<game::GameManager*>(ui.GameManager);
}

class Binder {
 public:
  explicit Binder(UIController& ui) : ui_(ui) {}

  // The interface click (with its short lock of the canvases) on a menu-side button.
  const Binder& Click(engine::Button* button) const {
    button->onClick += [&ui = ui_] {
      if (ui.SoundController != nullptr) {
        ui.SoundController->InterfaceSoundOn();
      }
    };
    return *this;
  }

  template <class Action>
  const Binder& Bind(engine::Button* button, Action action) const {
    button->onClick += [&ui = ui_, action] { action(ui); };
    return *this;
  }

  // A game-controller operation, reached at tap time.
  template <class Action>
  const Binder& BindGame(engine::Button* button, Action action) const {
    button->onClick += [&ui = ui_, action] {
      if (game::GameManager* controller = GameManagerOf(ui)) {
        action(*controller);
      }
    };
    return *this;
  }

 private:
  UIController& ui_;
};

void Ocenka(UIController& u, bool good) {
  if (good) {
    u.GoodOcenka();
  } else {
    u.BadOcenka();
  }
  if (game::GameManager* controller = GameManagerOf(u)) {
    controller->FirstOcenkaOff();
  }
}

}  // namespace

void BindInterface(UIController& ui, const InterfaceButtons& b, screens::RefreshButton& refresh,
                   localisation::LangSystem* langSystem) {
  const Binder bind(ui);

  // The menu and its drawer.
  bind.Bind(b.pobeda, [](UIController& u) { u.SendPobedaOn(); });
  bind.Bind(b.play, [](UIController& u) {
    u.SendEventStartTheGame();
    u.StartTheGame();
  });
  bind.Click(b.more).Bind(b.more, [](UIController& u) { u.MoreButtonOn(); });
  bind.Click(b.rating).Bind(b.rating, [](UIController& u) {
    u.MoreButtonOff();
    u.Top10SheetOn();
    u.SendEventZumiRating();
  });
  bind.Click(b.info).Bind(b.info, [](UIController& u) {
    u.InfoButtonOn();
    u.SendEventInfo();
  });
  bind.Click(b.language).Bind(b.language, [](UIController& u) { u.LanguageButtonOn(); });
  bind.Bind(b.soundOn, [](UIController& u) {
    if (u.SoundController != nullptr) {
      u.SoundController->VolumeOff();
    }
    u.SendEventSoundOff();
  });
  bind.Bind(b.soundOff, [](UIController& u) {
    if (u.SoundController != nullptr) {
      u.SoundController->VolumeOn();
    }
    u.SendEventSoundOn();
  });
  bind.Bind(b.ravadevo, [](UIController& u) {
    u.MoreButtonOff();
    u.SendEventRavadevo();
    u.LoadRavadevo();
  });
  bind.Bind(b.ar, [](UIController& u) {
    u.MoreButtonOff();
    u.SendEventARRavadevo();
    u.ARScene();
  });

  // A run's end.
  bind.Bind(b.restart, [](UIController& u) {
    u.SendEventRestartTheGame();
    u.RestartTheGame();
  });
  bind.Bind(b.home, [](UIController& u) { u.BackToTheMenu(); });

  // The top ten: a refresh locks its button for a while.
  b.refresh->onClick += [&refresh, &ui] {
    refresh.StartCooldawn();
    ui.SendEventRefreshZumiRating();
    if (game::GameManager* controller = GameManagerOf(ui)) {
      controller->ResetTop10SheetScores();
    }
  };
  bind.Click(b.top10Close).Bind(b.top10Close, [](UIController& u) { u.Top10SheetOff(); });

  // Info, its links and the rules.
  for (const auto& link : b.memberLinks) {
    const std::string member = link.member;
    switch (link.network) {
      case InterfaceButtons::Network::VK:
        bind.Bind(link.button, [member](UIController& u) { u.VKLink(member); });
        break;
      case InterfaceButtons::Network::Telegram:
        bind.Bind(link.button, [member](UIController& u) { u.TelegaLink(member); });
        break;
      case InterfaceButtons::Network::Instagram:
        bind.Bind(link.button, [member](UIController& u) { u.InstaLink(member); });
        break;
    }
  }
  for (const auto& link : b.organisationLinks) {
    const std::string key = link.key;
    bind.Bind(link.button, [key](UIController& u) { u.MBinfo(key); });
  }
  bind.Click(b.rules).Bind(b.rules, [](UIController& u) {
    u.RulesOn();
    u.SendEventRules();
  });
  bind.Click(b.infoClose).Bind(b.infoClose, [](UIController& u) { u.InfoButtonOff(); });
  bind.Click(b.rulesOk).Bind(b.rulesOk, [](UIController& u) { u.RulesOff(); });

  // The language panel.
  bind.Click(b.russian).Bind(b.russian, [langSystem](UIController& u) {
    if (langSystem != nullptr) {
      langSystem->SwitchButtonRUS();
    }
    u.RUSText();
  });
  bind.Click(b.english).Bind(b.english, [langSystem](UIController& u) {
    if (langSystem != nullptr) {
      langSystem->SwitchButtonENG();
    }
    u.ENGText();
  });
  bind.Click(b.languageOk).Bind(b.languageOk, [](UIController& u) {
    u.LanguageOff();
    u.StartBackOn();  // back to the menu when opened from its drawer
  });

  // Out of attempts, the rate prompt.
  bind.BindGame(b.watchAdd, [](game::GameManager& g) { g.ButtonPlayAdd(); });
  bind.Bind(b.attemptsClose, [](UIController& u) { u.AttemptsOff(); });
  bind.Bind(b.goodOcenka, [](UIController& u) { Ocenka(u, true); });
  bind.Bind(b.badOcenka, [](UIController& u) { Ocenka(u, false); });

  // The winner's form.
  bind.Bind(b.policy, [](UIController& u) { u.PoliticButton(); });
  bind.BindGame(b.sendFirst, [](game::GameManager& g) { g.SendButtonFirst(); });
  bind.Bind(b.sendPobedaClose, [](UIController& u) { u.SendPobedaOffSecondVersion(); });
  bind.BindGame(b.pravka, [](game::GameManager& g) { g.PravkaButton(); });
  bind.BindGame(b.send, [](game::GameManager& g) { g.SendButton(); });

  // The reward video, the greeting, the version check.
  bind.BindGame(b.closeAdd, [](game::GameManager& g) { g.ButtonForCloseAdd(); });
  bind.Bind(b.privetFirst, [](UIController& u) { u.FirstLaunch(); });
  bind.Bind(b.inStore, [](UIController& u) {
    u.SendEventUpdateApp();
    u.InStore();
  });
  bind.Bind(b.wrongVersionClose, [](UIController& u) { u.WrongVersionAppOff(); });

  // The connection.
  bind.Bind(b.blockCanvas, [](UIController& u) {
    u.PanelForRecconectAttemption();
    u.SendEventTouchedBlockCanvas();
  });
  bind.BindGame(b.retry, [](game::GameManager& g) { g.ResetTimetenSec(); });
  bind.Bind(b.reconnect, [](UIController& u) {
    u.SendEventReconnect();
    if (game::GameManager* controller = GameManagerOf(u)) {
      controller->Reconnect();
    }
  });
}

}  // namespace scenes
