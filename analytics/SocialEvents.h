#pragma once
// The social network's app-events client: named events with optional string parameters,
// started once per launch. FacebookManager drives it; other code reports through
// FacebookManager::Instance.
//
// The standing client hands every event to the sinks of Service::Social. Its
// initialisation completes in a later frame, through the main-thread dispatcher.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "analytics/AnalyticsSink.h"

namespace analytics {

class SocialEvents {
 public:
  using InitCallback = std::function<void()>;
  // Told whether the game is shown (false while the client's own screens cover it).
  using VisibilityCallback = std::function<void(bool isGameShown)>;

  virtual ~SocialEvents() = default;

  virtual bool IsInitialized() const = 0;
  virtual void Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChanged) = 0;
  virtual void ActivateApp() = 0;
  virtual void SetAutoLogAppEventsEnabled(bool enabled) = 0;
  virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
  virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum = std::nullopt,
                           const EventParams& parameters = {}) = 0;

  static SocialEvents& Shared();
  // Replaces the shared client (nullptr brings back a fresh standing one).
  static void SetShared(std::shared_ptr<SocialEvents> client);
};

// The standing client. Events logged after a failed initialisation are dropped, as a
// client that never started would drop them.
class SinkSocialEvents : public SocialEvents {
 public:
  // `initSucceeds` false makes Init complete without initialising (tests of the failure path).
  explicit SinkSocialEvents(bool initSucceeds = true);

  bool IsInitialized() const override { return state_->initialized; }
  void Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChanged) override;
  void ActivateApp() override { ++state_->activations; }
  void SetAutoLogAppEventsEnabled(bool enabled) override { state_->autoLog = enabled; }
  void SetAdvertiserTrackingEnabled(bool enabled) override { state_->advertiserTracking = enabled; }
  void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                   const EventParams& parameters) override;

  // The client's own screens cover (false) or uncover (true) the game.
  void SetGameShown(bool shown);

  int Activations() const { return state_->activations; }
  int InitCalls() const { return state_->initCalls; }
  bool AutoLogAppEvents() const { return state_->autoLog; }
  bool AdvertiserTracking() const { return state_->advertiserTracking; }

 private:
  struct State {
    bool initSucceeds = true;
    bool initialized = false;
    bool initFailed = false;
    int initCalls = 0;
    int activations = 0;
    bool autoLog = false;
    bool advertiserTracking = false;
    VisibilityCallback visibility;
  };
  // Shared with the pending completion, which must not outlive the client's state.
  std::shared_ptr<State> state_;
};

}  // namespace analytics
