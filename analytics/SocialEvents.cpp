/*
 * Holds the shared social client, made on first use, and the standing client that passes events to
 * the social sinks. Init only posts its completion and returns; the outcome was chosen at
 * construction. Events already pass while that completion is pending and are dropped only once it
 * has failed.
 */
#include "analytics/SocialEvents.h"

#include <mutex>

#include "engine/Dispatcher.h"

namespace analytics {
namespace {

std::mutex socialMutex;
std::shared_ptr<SocialEvents> socialShared;

}  // namespace

SocialEvents& SocialEvents::Shared() {
  std::lock_guard lock(socialMutex);
  if (!socialShared) socialShared = std::make_shared<SinkSocialEvents>();
  return *socialShared;
}

void SocialEvents::SetShared(std::shared_ptr<SocialEvents> client) {
  std::lock_guard lock(socialMutex);
  socialShared = std::move(client);
}

SinkSocialEvents::SinkSocialEvents(bool initSucceeds) : state_(std::make_shared<State>()) {
  state_->initSucceeds = initSucceeds;
}

void SinkSocialEvents::Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChanged) {
  ++state_->initCalls;
  state_->visibility = std::move(onVisibilityChanged);
  // Like a real client, the answer comes back in a later frame on the main thread.
  engine::Dispatcher::Main().Post([weak = std::weak_ptr<State>(state_), done = std::move(onInitComplete)] {
    // If the client is gone by now, the completion does nothing and onInitComplete is not called.
    const auto state = weak.lock();
    if (!state) return;
    // The flags come before the callback, which asks IsInitialized to tell success from failure.
    state->initialized = state->initSucceeds;
    state->initFailed = !state->initSucceeds;
    if (done) done();
  });
}

void SinkSocialEvents::LogAppEvent(std::string_view name, std::optional<float> /*valueToSum*/,
                                   const EventParams& parameters) {
  if (state_->initFailed) return;
  AnalyticsSinks::LogEvent(Service::Social, name, parameters);
}

void SinkSocialEvents::SetGameShown(bool shown) {
  if (state_->visibility) state_->visibility(shown);
}

}  // namespace analytics
