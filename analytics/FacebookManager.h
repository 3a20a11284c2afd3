#pragma once
// Starts the social network's app-events client and wraps its event call. One
// component, kept across scene loads; everything else reaches it through Instance.

#include <string>

#include "engine/Component.h"

namespace analytics {

class FacebookManager : public engine::Component {
 public:
  // The living manager, or nullptr before the first one is created.
  static inline FacebookManager* Instance = nullptr;

  // Sets Instance, starts (or activates) the client and keeps this object across loads.
  // A second manager (scene 0 built again) leaves the first in charge and removes itself.
  void Awake() override;
  void OnDestroy() override;

  // The app event `NameOfEvent` with the one parameter paramsForTutParams = textFor.
  void SendEvent(const std::string& paramsForTutParams, const std::string& textFor,
                 const std::string& NameOfEvent);
  // The app event `text` without parameters.
  void EventWithString(const std::string& text);
  // Diagnostics, called by nothing in the game.
  void CreateEvent();
  void StandartEvent();

  // The client's start-up callbacks.
  static void InitCallback();
  static void OnHideUnity(bool isGameShown);
};

}  // namespace analytics
