/*
 * Keeps one manager in charge and brings up the social network's client through it. Awake
 * activates a client that is already initialized; otherwise it starts one and leaves the
 * activation to InitCallback. The event methods hold nothing themselves and forward straight to
 * the shared client.
 */
#include "analytics/FacebookManager.h"

#include "analytics/SocialEvents.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace analytics {

void FacebookManager::Awake() {
  // An Instance that is destroyed, or whose object is, does not count as living, so the new
  // manager takes its place.
  const bool anotherLives = Instance != nullptr && Instance != this && !Instance->isDestroyed() &&
                            !Instance->gameObject().isDestroyed();
  if (anotherLives) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  SocialEvents& client = SocialEvents::Shared();
  if (client.IsInitialized()) {
    client.ActivateApp();
    client.SetAutoLogAppEventsEnabled(true);
    client.SetAdvertiserTrackingEnabled(true);
  } else {
    client.Init(&FacebookManager::InitCallback, &FacebookManager::OnHideUnity);
  }
  engine::DontDestroyOnLoad(gameObject());
}

void FacebookManager::OnDestroy() {
  // A duplicate that is going away must not clear the pointer to the manager in charge.
  if (Instance == this) Instance = nullptr;
}

void FacebookManager::InitCallback() {
  SocialEvents& client = SocialEvents::Shared();
  if (client.IsInitialized()) {
    client.ActivateApp();
    client.SetAdvertiserTrackingEnabled(true);
  } else {
    engine::Log::Warning("Failed to initialize the social network SDK");
  }
}

// Uncovering the game sets the scale to 1, whatever it was before the cover.
void FacebookManager::OnHideUnity(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

void FacebookManager::SendEvent(const std::string& paramsForTutParams, const std::string& textFor,
                                const std::string& NameOfEvent) {
  SocialEvents::Shared().LogAppEvent(NameOfEvent, std::nullopt, {{paramsForTutParams, textFor}});
}

void FacebookManager::EventWithString(const std::string& text) { SocialEvents::Shared().LogAppEvent(text); }

void FacebookManager::CreateEvent() {
  SocialEvents::Shared().LogAppEvent("Тестовое событие для меня", std::nullopt, {{"Test", "Тестовый билд"}});
}

void FacebookManager::StandartEvent() {
  SocialEvents::Shared().LogAppEvent("Сделал событие");
  SocialEvents::Shared().LogAppEvent("Сделал событие");
}

}  // namespace analytics
